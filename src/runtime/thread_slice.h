// The script thread's turn in a frame. Its context is swapped into the VM and out again; nothing
// that it does to the status outlives the turn.
#pragma once

#include "base/result.h"
#include "script/executor.h"

namespace tova {

struct World;

// A thread that faults is deleted, so that its fault is reported once.
Result<void, VmFault> run_thread_slice(World& world, ScriptHost& host, u64 budget);

}  // namespace tova
