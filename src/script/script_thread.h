// The one extra script context, which runs a few instructions each frame before the main script.
#pragma once

#include <optional>

#include "script/outcome.h"
#include "script/vm.h"

namespace tova {

struct ScriptThread {
  // The thread waits without a task: the run slice tests this record before running it.
  struct PendingWait {
    WaitRequest request;
    u32 start_ms = 0;
    i32 frames_left = 0;
  };

  // Present while the thread has code to run and is not running.
  std::optional<ScriptContext> context;
  std::optional<PendingWait> wait;
  i32 point_id = 0;
  bool active = false;
  bool swapped_in = false;  // its context is the VM's live one
  bool replaced = false;    // it created a new thread or exited while it was swapped in
};

}  // namespace tova
