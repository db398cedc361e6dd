// The one extra script context, which runs a few instructions each frame before the main script.
#pragma once

#include <optional>
#include <string>

#include "script/outcome.h"
#include "script/script_context.h"

namespace tova {

struct ScriptThread {
  // The thread waits without a task: the run slice tests this record before running it.
  struct PendingWait {
    WaitRequest request;
    u32 start_ms = 0;
    i32 frames_left = 0;
  };

  // Present while the thread has code to run. During its turn the run slice holds it, so that a
  // call of the thread that replaces it cannot take the context from under its own feet.
  std::optional<ScriptContext> context;
  std::optional<PendingWait> wait;
  i32 point_id = 0;
  bool active = false;
  bool in_turn = false;   // the thread is running
  bool replaced = false;  // it created a new thread or exited during its turn
  // The fault it stands at, once said: kept at its place, it meets the same fault every frame.
  std::optional<std::string> told_fault;
};

}  // namespace tova
