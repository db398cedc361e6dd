/*
 * Keeps tasks in a fixed number of slots and steps those that are not held back once per pass.
 * Handles carry a slot and its generation; roots_ and each task's children list slots in order of
 * creation, and that order decides what a wait holds back. A task ends in two stages: it is first
 * marked finished, with all below it, and a later pass releases the slot and raises its
 * generation, which makes old handles stale. The pass reads now_ms, so the clock must be written
 * before it runs.
 */
#include "stage/task_pool.h"

#include "base/environment.h"
#include "base/log.h"
#include "gfx/sprite_store.h"

namespace tova {
namespace {

constexpr std::string_view kLog = "qel_vm::task";

u16 slot_of(TaskHandle handle) { return static_cast<u16>(handle.value); }

// One frame of a task. Each overload tells whether the task is over.
struct TaskUpdate {
  bool operator()(std::monostate) const { return false; }

  bool operator()(SheetAnimation& animation) const {
    animation_set_cell(animation, sprites, now_ms);
    return false;
  }

  bool operator()(QelWait& wait) const {
    // The first pass only marks the start. With frames at 3 the next passes see 3, 2 and 1, so the
    // fourth pass ends the wait; 0 ends on the second, just as 1 does.
    if (!std::exchange(wait.started, true) || wait.frames == WaitRequest::kForever) return false;
    return wait.frames-- <= 1;
  }

  bool operator()(QelWaitTime& wait) const {
    // The clock starts at the first pass that reaches this task, so time spent behind another wait
    // does not count. The unsigned difference stays right when the clock wraps.
    if (wait.start_ms) return now_ms - *wait.start_ms >= wait.duration_ms;
    wait.start_ms = now_ms;
    return false;
  }

  bool operator()(QelWaitClick) const {
    if (!wait_is_over(WaitKind::Click, signals, false, false)) return false;
    TOVA_DEBUG(
        kLog, "[trace-wait] wait_click complete idx={} click_push={} skip_active={} qel_time_ms={}",
        slot, pushed(), signals.skip_active, now_ms);
    return true;
  }

  bool operator()(QelWaitFx wait) const {
    const bool effect_over = sprite_fx_kind(sprites, wait.sprite) == FxKind::None;
    return wait_is_over(WaitKind::SpriteFx, signals, false, effect_over);
  }

  bool operator()(QelWaitClickTime wait) const {
    // Counted from creation, unlike QelWaitTime, so time spent held back counts too.
    const u32 elapsed = now_ms - wait.start_ms;
    const WaitKind kind = wait.voice_gated ? WaitKind::AutoClickOrTime : WaitKind::ClickOrTime;
    if (!wait_is_over(kind, signals, elapsed >= wait.duration_ms, false)) return false;
    TOVA_DEBUG(kLog,
               "[trace-wait] wait_click_or_time complete idx={} click_push={} skip_active={} "
               "elapsed={} duration_ms={} voice_gated={} voice_active={}",
               slot, pushed(), signals.skip_active, elapsed, wait.duration_ms, wait.voice_gated,
               signals.voice_active);
    return true;
  }

  bool pushed() const { return signals.click || signals.wheel; }

  SpriteStore& sprites;
  TaskSignals signals;
  u32 now_ms;
  u16 slot;
};

}  // namespace

bool wait_is_over(WaitKind kind, TaskSignals signals, bool elapsed, bool effect_over) {
  const bool interrupted = signals.click || signals.wheel || signals.skip_active;
  switch (kind) {
    case WaitKind::Frame: break;
    case WaitKind::Time:
    case WaitKind::TextReveal: return elapsed;
    case WaitKind::Click: return interrupted;
    case WaitKind::SpriteFx: return interrupted || effect_over;
    case WaitKind::ClickOrTime: return interrupted || elapsed;
    // A click, the wheel or skipping still ends it while a voice plays; only the time is held up.
    case WaitKind::AutoClickOrTime: return interrupted || (elapsed && !signals.voice_active);
  }
  return false;
}

// The full reserve keeps emplace_back from moving the tasks, whose child lists are passed around
// by reference.
TaskPool::TaskPool() : wait_tracing_enabled_(env_flag("DEBUG_VM")) { slots_.reserve(kCapacity); }

std::optional<TaskHandle> TaskPool::create_wait_frame(u32 frames) {
  const auto handle = create_wait(QelWait{frames});
  if (handle && wait_tracing_enabled_) {
    TOVA_DEBUG(kLog, "[trace-wait] create_wait_frame handle={} remaining={}", *handle, frames);
  }
  return handle;
}

std::optional<TaskHandle> TaskPool::create_wait_time(u32 duration_ms) {
  const auto handle = create_wait(QelWaitTime{duration_ms, std::nullopt});
  if (handle && wait_tracing_enabled_) {
    TOVA_DEBUG(kLog, "[trace-wait] create_wait_time handle={} duration_ms={}", *handle,
               duration_ms);
  }
  return handle;
}

std::optional<TaskHandle> TaskPool::create_wait_click() {
  const auto handle = create_wait(QelWaitClick{});
  if (handle) TOVA_DEBUG(kLog, "[trace-wait] create_wait_click handle={}", *handle);
  return handle;
}

std::optional<TaskHandle> TaskPool::create_wait_fx(SpriteHandle sprite) {
  return create_wait(QelWaitFx{sprite});
}

std::optional<TaskHandle> TaskPool::create_wait_click_or_time(u32 duration_ms, bool voice_gated) {
  const QelWaitClickTime wait{now_ms, std::max(duration_ms, 1U), voice_gated};
  const auto handle = create_wait(wait);
  if (handle) {
    TOVA_DEBUG(kLog, "[trace-wait] create_wait_click_or_time handle={} duration_ms={} start_ms={}",
               *handle, wait.duration_ms, wait.start_ms);
  }
  return handle;
}

Result<TaskHandle> TaskPool::create_animation_task(const SpriteStore& sprites,
                                                   SheetAnimation animation,
                                                   std::optional<TaskHandle> parent) {
  const auto slot = take_free_slot();
  if (!slot) return fail("task pool full (capacity {}); cannot create sheet animation", kCapacity);
  // Leaving here uses up no slot: the one found stays Free until attach marks it.
  if (!find_sprite(sprites, animation.sprite)) {
    return fail("QelAnimation sprite {} does not exist", animation.sprite);
  }
  const bool has_parent = parent && is_live(*parent);
  return attach(*slot, animation, has_parent ? slots_[slot_of(*parent)].children : roots_);
}

void TaskPool::run_task_callbacks(SpriteStore& sprites, TaskSignals signals) {
  run_siblings(roots_, sprites, signals);
}

bool TaskPool::is_live(TaskHandle handle) const {
  if (slot_of(handle) >= slots_.size()) return false;
  const Task& task = slots_[slot_of(handle)];
  // A reused slot has another generation, so a handle to its former task fails. Slot 3 at
  // generation 2 has the handle 0x00020003.
  return task.state != State::Free && task.generation == handle.value >> 16;
}

bool TaskPool::is_finished(TaskHandle handle) const {
  return is_live(handle) && slots_[slot_of(handle)].state == State::Finished;
}

bool TaskPool::find_task(TaskHandle handle) {
  if (!is_live(handle)) return false;
  finish_task_tree(slot_of(handle));
  return true;
}

std::optional<QelWaitClickTime> TaskPool::task_result(TaskHandle handle) const {
  if (!is_live(handle)) return std::nullopt;
  const auto* wait = std::get_if<QelWaitClickTime>(&slots_[slot_of(handle)].kind);
  return wait ? std::optional(*wait) : std::nullopt;
}

// The slots beyond those made are all free, and the cursor never passes the first of them, so the
// search makes that one when it reaches it.
std::optional<u16> TaskPool::take_free_slot() {
  for (u16 tried = 0; tried < kCapacity; ++tried) {
    const auto slot = static_cast<u16>((cursor_ + tried) % kCapacity);
    if (slot == slots_.size()) slots_.emplace_back();
    if (slots_[slot].state != State::Free) continue;
    // Going on from here next time leaves a freed slot alone until the search comes round to it.
    cursor_ = static_cast<u16>((slot + 1) % kCapacity);
    return slot;
  }
  return std::nullopt;
}

TaskHandle TaskPool::attach(u16 slot, TaskKind kind, std::vector<u16>& siblings) {
  Task& task = slots_[slot];
  task.kind = kind;
  task.state = State::Active;
  // Appending keeps the order of creation, which run_siblings relies on.
  siblings.push_back(slot);
  return {slot | u32{task.generation} << 16};
}

std::optional<TaskHandle> TaskPool::create_wait(TaskKind kind) {
  const auto slot = take_free_slot();
  return slot ? std::optional(attach(*slot, kind, roots_)) : std::nullopt;
}

void TaskPool::run_siblings(std::vector<u16>& siblings, SpriteStore& sprites, TaskSignals signals) {
  bool held_back = false;
  for (auto at = siblings.begin(); at != siblings.end();) {
    const u16 slot = *at;
    Task& task = slots_[slot];
    // Children run before their parent, and not at all while the parent is held back.
    if (!held_back) run_siblings(task.children, sprites, signals);
    // This test comes before the update, so a task ended through find_task is removed without
    // another step, even behind a wait.
    if (task.state == State::Finished) {
      release(slot);
      at = siblings.erase(at);
      held_back = at != siblings.begin() && slots_[at[-1]].is_blocking();
      continue;
    }
    if (!held_back && std::visit(TaskUpdate{sprites, signals, now_ms, slot}, task.kind)) {
      finish_task_tree(slot);
    }
    // A wait that ended just now still blocks: with a wait and then an animation, the animation
    // moves only in the next pass, once the wait has been removed.
    held_back = held_back || task.is_blocking();
    ++at;
  }
}

void TaskPool::finish_task_tree(u16 slot) {
  slots_[slot].state = State::Finished;
  // Marking the children too makes is_finished true for their handles as well.
  for (const u16 child : slots_[slot].children) finish_task_tree(child);
}

// The children of a task that was held back are still there, and go with it.
void TaskPool::release(u16 slot) {
  Task& task = slots_[slot];
  for (const u16 child : task.children) release(child);
  task.children.clear();
  task.kind = std::monostate{};
  task.state = State::Free;
  // The count has 16 bits, so a slot's handles repeat after 65536 releases.
  ++task.generation;
}

}  // namespace tova
