// Entering the jump points that buttons, shortcuts and tips have queued.
#pragma once

#include <span>

#include "script/callback_ring.h"
#include "script/script_context.h"

namespace tova {

// Empties the ring. Its points run in order as nested calls of the main script, and the last
// returns to where it was. False when none could be entered.
bool dispatch_button_callbacks(ScriptContext& main, CallbackRing& ring,
                               std::span<const u32> point_table);

}  // namespace tova
