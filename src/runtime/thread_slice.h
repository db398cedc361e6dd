// The script thread's turn in a frame. Its context is swapped into the VM and out again; nothing
// that it does to the status outlives the turn.
#pragma once

#include "base/result.h"
#include "script/executor.h"

namespace tova {

struct World;

// A fault of the thread is returned, and the thread kept where it stopped; it ends at `end`, at a
// return from its entry, or by a call.
Result<void, VmFault> run_thread_slice(World& world, ScriptHost& host, u64 budget);

}  // namespace tova
