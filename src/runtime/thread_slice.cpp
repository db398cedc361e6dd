#include "runtime/thread_slice.h"

#include "base/log.h"
#include "runtime/interface_passes.h"
#include "runtime/world.h"

namespace tova {
namespace {

constexpr u64 kThreadBudget = 64;

// The thread's own rules for its waits, beside the task pool's for the main script: its click is
// the frame's advance press or a wheel step, whether or not skip mode is on, no voice holds it,
// and a frame wait counts slices. Called once a slice.
bool thread_wait_is_over(ScriptThread::PendingWait& wait, const World& world) {
  const WaitRequest request = wait.request;
  if (request.kind == WaitKind::Frame) return wait.frames_left >= 0 && --wait.frames_left <= 0;
  const TaskSignals signals{.click = masked_view(world).advances()};
  const bool elapsed = world.runtime.clock_ms - wait.start_ms >= request.payload;
  const bool effect_over =
      request.kind == WaitKind::SpriteFx &&
      sprite_fx_kind(world.sprites, SpriteHandle{request.payload}) == FxKind::None;
  return wait_is_over(request.kind, signals, elapsed, effect_over);
}

StepResult run_live_thread(World& world, ScriptContext& context, ScriptHost& host, u64 budget) {
  const ScriptThread& thread = world.runtime.thread;
  while (true) {
    StepResult step = run_instructions(world.runtime.vm, context, world.assets, host, budget);
    budget -= step.steps;
    if (step.kind != StepResult::Continue || budget == 0 || !thread.active || thread.replaced ||
        world.work.is_spent()) {
      return step;
    }
  }
}

void delete_thread(ScriptThread& thread) {
  thread.active = false;
  thread.context.reset();
  thread.wait.reset();
}

}  // namespace

Result<ThreadTurn, VmFault> run_thread_slice(World& world, ScriptHost& host, u64 budget) {
  ScriptThread& thread = world.runtime.thread;
  if (!thread.active || !thread.context) return ThreadTurn::Ran;
  if (thread.wait) {
    if (!thread_wait_is_over(*thread.wait, world)) return ThreadTurn::Ran;
    TOVA_TRACE("[trace-thread] thread point={} wait complete {}", thread.point_id,
               thread.wait->request);
    thread.wait.reset();
  }

  // The thread's own context, held here for its turn; the main script's is not touched.
  ScriptContext context = *std::exchange(thread.context, std::nullopt);
  context.status = {RuntimeStatus::Running, context.pc};
  thread.in_turn = true;
  const StepResult step = run_live_thread(world, context, host, std::min(budget, kThreadBudget));
  thread.in_turn = false;
  const bool halted = context.status.kind == RuntimeStatus::Halted;

  if (std::exchange(thread.replaced, false)) return ThreadTurn::Ran;
  const bool returned = step.fault && step.fault->kind == VmFault::ReturnStackUnderflow;
  if (halted || returned) {
    delete_thread(thread);
    if (returned) {
      TOVA_TRACE("[trace-thread] thread point={} returned at pc=0x{:08X}", thread.point_id,
                 context.pc);
    }
    return ThreadTurn::Ran;
  }
  // Any other fault is reported, and the thread is kept where it stopped.
  if (step.fault) {
    std::string fault = fmt::format("0x{:08X} {}", context.pc, vm_fault_to_string(*step.fault));
    thread.context = std::move(context);
    if (thread.told_fault == fault) return ThreadTurn::FaultedAgain;
    thread.told_fault = std::move(fault);
    return tl::unexpected(*step.fault);
  }
  thread.told_fault.reset();
  if (step.kind == StepResult::Wait) {
    const bool counts_frames = step.request.kind == WaitKind::Frame;
    thread.wait = {step.request, world.runtime.clock_ms,
                   counts_frames ? static_cast<i32>(step.request.payload) : 0};
    TOVA_TRACE("[trace-thread] thread point={} wait {} at pc=0x{:08X}", thread.point_id,
               step.request, context.pc);
  }
  thread.context = std::move(context);
  return ThreadTurn::Ran;
}

}  // namespace tova
