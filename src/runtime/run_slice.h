// The script's share of a frame: a little upkeep, a short turn for the script thread, then the main
// script until it waits, its budget of instructions is spent, or the frame's work is
// (`WorkBudget`).
#pragma once

#include <optional>
#include <vector>

#include "base/result.h"
#include "script/executor.h"

namespace tova {

struct World;

struct SliceResult {
  std::vector<RuntimeEvent> events;
  std::optional<WaitRequest> wait;
  u64 steps = 0;  // of the main script
};

// A fault of the main script also makes the status `Faulted`; one of the thread leaves the status
// alone and the thread where it stopped.
Result<SliceResult, VmFault> run_slice(World& world, ScriptHost& host, u64 budget);

// The script that runs in `context` has skipped back to where the player left the history.
void arrive_from_history_skip(World& world, ScriptContext& context);

}  // namespace tova
