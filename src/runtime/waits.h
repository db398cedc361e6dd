// What the main script is waiting for. A wait is a task in the pool, and the script goes on once
// that task is gone. A button's point can interrupt a click wait: the wait is then parked, and
// taken up again when the point has returned.
#pragma once

#include <optional>
#include <vector>

#include "runtime/missed_input.h"
#include "script/outcome.h"
#include "stage/task_pool.h"

namespace tova {

struct World;

struct ParkedWait {
  WaitRequest request;
  size_t return_depth = 0;
  u32 pc = 0;
  bool text_visible = false;
  bool wait_icon_shown = false;
};

struct Waits {
  struct SyncRelease {
    u32 duration_ms = 0;
    u32 start_ms = 0;
  };

  std::optional<TaskHandle> pending_wait_task;
  std::optional<WaitRequest> current_wait;
  std::vector<ParkedWait> modal_wait_stack;
  MissedInput missed_input;

  u32 sync_start_ms = 0;
  std::optional<SyncRelease> sync_release;
  std::vector<u32> time_marks;
};

// Makes the task for what a slice has asked to wait for.
void begin_wait(World& world, WaitRequest request);

// Forgets the pending wait and ends its task, which would otherwise hold back every later one.
void drop_pending_wait(World& world);

// Ends the pending wait and lets the script run.
void resolve_pending_wait(World& world);

// Parks a pending click wait and lets the script run, so that it can enter the queued callbacks.
void suspend_wait_for_modal(World& world);

// After each instruction while a wait is parked: the wait to take up again, when the script has
// come back to it.
std::optional<WaitRequest> check_modal_repark(World& world);

}  // namespace tova
