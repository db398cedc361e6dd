// The script thread's turn in a frame. It runs in its own context, with a status of its own, so
// that nothing it does moves the main script.
#pragma once

#include "base/result.h"
#include "script/executor.h"

namespace tova {

struct World;

// A fault of the thread is returned, and the thread kept where it stopped; it ends at `end`, at a
// return from its entry, or by a call.
Result<void, VmFault> run_thread_slice(World& world, ScriptHost& host, u64 budget);

}  // namespace tova
