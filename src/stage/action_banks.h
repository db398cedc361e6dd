// The life of an action bank: started, run once a frame, and finished at its final values.
#pragma once

#include "stage/action_context.h"

namespace tova {

// Starts an idle bank; false for any other. While effects are disabled or the script is skipping,
// the bank may be finished again at once.
bool start_action_bank(const ActionContext& context, ActionBank& bank, BankMode mode, u32 argument);

// Applies what is left of the bank's sections, bakes the pending offsets of all banks, drops the
// running offsets and leaves the bank idle and empty. A commit must follow.
void finish_action_bank(const ActionContext& context, ActionBank& bank);

// Sets the active bank aside, so that the script can use its place, and brings it back.
void push_action_bank(const ActionContext& context);
void pop_action_bank(const ActionContext& context);

// After a click wait has ended, clears the banks that were marked for it.
void finish_actions(const ActionContext& context);

// The pass of one frame.
void run_actions(const ActionContext& context);

}  // namespace tova
