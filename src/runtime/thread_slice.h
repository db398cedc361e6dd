// The script thread's turn in a frame. It runs in its own context, with a status of its own, so
// that nothing it does moves the main script.
#pragma once

#include "base/result.h"
#include "script/executor.h"

namespace tova {

struct World;

enum class ThreadTurn {
  Ran,
  FaultedAgain,  // at the fault that was returned before: the main script waits, as it did then
};

// A fault of the thread is returned, and the thread kept where it stopped; it ends at `end`, at a
// return from its entry, or by a call. Kept there, it meets the same fault again every frame, which
// is returned once only, so that the log tells of it once until the thread moves on or is replaced.
Result<ThreadTurn, VmFault> run_thread_slice(World& world, ScriptHost& host, u64 budget);

}  // namespace tova
