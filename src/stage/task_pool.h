// The running tasks: the waits that suspend the script and the sheet animations of sprites. Tasks
// form trees. A wait holds back every sibling made after it, and a task that has finished keeps its
// slot until the next pass reaches it, so a script resumes a frame after its wait has ended. Slots
// are made as they are first taken, in room kept for all of them, so that a start which makes no
// task writes none of their pages and a slot never moves.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "base/handle.h"
#include "base/result.h"
#include "gfx/sheet_animation.h"
#include "script/outcome.h"

namespace tova {

// The slot in the low 16 bits and its generation in the high ones. 0 is a valid handle.
using TaskHandle = Handle<"TaskHandle">;

// What the player and the voices do in this frame.
struct TaskSignals {
  bool click = false;
  bool wheel = false;
  bool skip_active = false;
  bool voice_active = false;
};

// Whether a wait of this kind is over: one rule for the main script's wait tasks and for the
// script thread's waits, which are not tasks. `elapsed` says that its time has passed, and
// `effect_over` that its sprite's effect has ended. Frames are counted by each: a frame wait never
// ends here.
bool wait_is_over(WaitKind kind, TaskSignals signals, bool elapsed, bool effect_over);

struct QelWait {
  u32 frames = 0;  // `WaitRequest::kForever` never runs out
  bool started = false;
};

struct QelWaitTime {
  u32 duration_ms = 0;
  std::optional<u32> start_ms;  // the clock of its first pass
};

struct QelWaitClick {};

struct QelWaitFx {
  SpriteHandle sprite;
};

struct QelWaitClickTime {
  u32 start_ms = 0;
  u32 duration_ms = 1;
  bool voice_gated = false;  // the time does not end it while a voice plays
};

using TaskKind = std::variant<std::monostate, SheetAnimation, QelWait, QelWaitTime, QelWaitClick,
                              QelWaitFx, QelWaitClickTime>;

class TaskPool {
 public:
  static constexpr u16 kCapacity = 512;

  TaskPool();

  // Each gives nothing when the pool is full.
  std::optional<TaskHandle> create_wait_frame(u32 frames);
  std::optional<TaskHandle> create_wait_time(u32 duration_ms);
  std::optional<TaskHandle> create_wait_click();
  std::optional<TaskHandle> create_wait_fx(SpriteHandle sprite);
  std::optional<TaskHandle> create_wait_click_or_time(u32 duration_ms, bool voice_gated);

  // A top-level task, unless `parent` is live.
  Result<TaskHandle> create_animation_task(const SpriteStore& sprites, SheetAnimation animation,
                                           std::optional<TaskHandle> parent = std::nullopt);

  // The pass of one frame.
  void run_task_callbacks(SpriteStore& sprites, TaskSignals signals);

  // True from a task's creation until the pass after its end.
  bool is_live(TaskHandle handle) const;

  // True for the last pass of that time: the task has ended and is yet to be removed.
  bool is_finished(TaskHandle handle) const;

  // Ends the task and all below it, as the family's name for it does not say: nothing is looked up.
  // False when the handle is not live.
  bool find_task(TaskHandle handle);

  // The timing of a live click-or-time wait.
  std::optional<QelWaitClickTime> task_result(TaskHandle handle) const;

  u32 now_ms = 0;  // the engine's clock, written before each pass

 private:
  enum class State : u8 { Free, Active, Finished };

  struct Task {
    bool is_blocking() const { return !std::holds_alternative<SheetAnimation>(kind); }

    TaskKind kind;
    std::vector<u16> children;
    u16 generation = 0;
    State state = State::Free;
  };

  std::optional<u16> take_free_slot();
  TaskHandle attach(u16 slot, TaskKind kind, std::vector<u16>& siblings);
  std::optional<TaskHandle> create_wait(TaskKind kind);
  void run_siblings(std::vector<u16>& siblings, SpriteStore& sprites, TaskSignals signals);
  void finish_task_tree(u16 slot);
  void release(u16 slot);

  std::vector<Task> slots_;  // those taken so far; those beyond are free, and of generation 0
  std::vector<u16> roots_;
  u16 cursor_ = 0;
  bool wait_tracing_enabled_;
};

}  // namespace tova
