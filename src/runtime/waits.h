// What the main script is waiting for. A wait stands on a task of the pool, and the script goes on
// once that task is gone. A button's point can call the script away from a click wait: the wait is
// then parked, and taken up again when the point has come back to it.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "runtime/missed_input.h"
#include "save/save_snapshot.h"
#include "script/outcome.h"
#include "stage/task_pool.h"

namespace tova {

struct Runtime;
struct World;

struct ScriptWait {
  // Until the task is gone.
  struct OnTask {
    TaskHandle task;
  };
  // Until the script is back at the waiting call: at `pc`, its return stack as deep as it was.
  struct Parked {
    size_t return_depth = 0;
    u32 pc = 0;
    bool text_visible = false;
    bool wait_icon_shown = false;
  };

  WaitRequest request;
  std::variant<OnTask, Parked> state;
};

// The stopwatch of `wait_sync_release`, which later calls of it read, in either script.
struct SyncRelease {
  u32 duration_ms = 0;
  u32 start_ms = 0;
};

struct Waits {
  // The wait on its task, when there is one.
  const ScriptWait::OnTask* pending() const {
    return script.empty() ? nullptr : std::get_if<ScriptWait::OnTask>(&script.back().state);
  }
  std::optional<TaskHandle> pending_task() const {
    if (const auto* wait = pending()) return wait->task;
    return std::nullopt;
  }
  std::optional<WaitRequest> current_wait() const {
    if (pending()) return script.back().request;
    return std::nullopt;
  }
  bool has_parked() const { return script.size() > (pending() ? 1 : 0); }

  // The main script's waits, the innermost last: a point entered from a parked wait may wait, and
  // be parked, in its turn. Only the last can be on its task.
  std::vector<ScriptWait> script;
  MissedInput missed_input;

  // The stopwatches, which both scripts share.
  u32 sync_start_ms = 0;
  std::optional<SyncRelease> sync_release;
  std::vector<u32> time_marks;
};

// Makes the task for what a slice has asked to wait for.
void begin_wait(World& world, WaitRequest request);

// Forgets the pending wait and ends its task, which would otherwise hold back every later one.
void drop_pending_wait(World& world);

// The same, and forgets the parked waits too: the script is somewhere else now.
void drop_all_waits(World& world);

// Ends the pending wait and lets the script run.
void resolve_pending_wait(World& world);

// Parks a pending click wait and lets the script run, so that it can enter the queued callbacks.
void suspend_wait_for_modal(World& world);

// After each instruction while a wait is parked: the wait to take up again, when the script has
// come back to it.
std::optional<WaitRequest> check_modal_repark(World& world);

// A click wait as auto mode now has it: a line that the player has stopped must not turn by itself.
WaitRequest as_auto_mode_has_it(const Runtime& runtime, WaitRequest request);

// The click waits of the main script, for a snapshot: those parked beneath the place where it
// stands, then `starting`, a wait that it begins there in this slice. Neither callbacks nor the
// thread run while it waits on a task.
std::vector<SavedWait> saved_click_waits(const Runtime& runtime,
                                         std::optional<WaitRequest> starting = std::nullopt);

// Parks the saved waits beneath the place where the loaded script resumes, to be taken up when it
// comes back to them. Gives the wait where it resumes, if it resumes in one.
std::optional<WaitRequest> restore_click_waits(Runtime& runtime, const SaveSnapshot& snapshot);

}  // namespace tova
