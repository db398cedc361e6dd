// The calls that change the whole screen to the new scene through a transition.
#include "base/log.h"
#include "calls/call_tables.h"
#include "stage/effect_timing.h"

namespace tova {
namespace {

void start_effect(CallContext& call, RunEffect effect) {
  start_run_effect(call.runtime.stage, effect, call.world.assets.available_effect_count(),
                   call.now());
}

// The script waits for the duration even when the effect could not start.
ExtcallOutcome run(CallContext& call, Args<3> args) {
  // The id is converted to unsigned before the range test, so one comparison refuses both ends:
  // 101 is too large, and -1 becomes 4294967295 and is refused as well.
  constexpr u32 kLastEffectId = 100;
  const auto [id, duration_ms, argument] = args;
  const RunEffect effect{static_cast<u32>(id), duration_ms, argument};
  if (effect.effect_id > kLastEffectId) {
    TOVA_WARN(log::kRuntime, "[trace-run] run effect_id out of range: {}", id);
    return Value{0};
  }
  // While the stack is enabled nothing starts and the script does not wait. There is room for one
  // entry, so a second run before the flush replaces the first. Id 0 is queued too, because its
  // own test comes later.
  if (RunStack& stack = call.runtime.stage.run_stack; stack.enabled) {
    stack.queued_run = effect;
    TOVA_TRACE("[trace-run] run queued stack effect={} arg1={} arg2={}", id, duration_ms, argument);
    return Value{1};
  }
  if (id == 0) return Value{1};
  if (anything_skips(call.world.skip_word())) {
    TOVA_TRACE("[trace-run] run skip effect={}", id);
    return Value{1};
  }
  start_effect(call, effect);
  TOVA_TRACE("[trace-run] run effect={} duration_ms={} effect_arg={} vm_wait={}", id, duration_ms,
             argument, duration_ms > 0);
  // A duration of zero or less gives no wait. Testing it first also keeps a negative number from
  // turning into a very long unsigned one in the cast below.
  if (duration_ms <= 0) return Value{1};
  return Wait{1, WaitRequest::Time(static_cast<u32>(duration_ms))};
}

ExtcallOutcome run_no_wait(CallContext& call) {
  RunStack& stack = call.runtime.stage.run_stack;
  // With the stack off this changes nothing. With it on, the marker replaces a queued effect, so
  // the later flush starts none.
  if (stack.enabled) stack.queued_run = RunNoWait{};
  TOVA_TRACE("[trace-run] run_no_wait{}", stack.enabled ? " queued stack" : "");
  return Value{1};
}

ExtcallOutcome run_stack(CallContext& call, Args<1> given) {
  RunStack& stack = call.runtime.stage.run_stack;
  stack.enabled = given[0] != 0;
  // The queue is emptied whichever way the switch goes. With argument 0 a queued effect starts
  // now, while any other argument drops it. The flush returns a plain value, so unlike a direct
  // run it does not make the script wait for the duration.
  const auto queued = std::exchange(stack.queued_run, {});
  if (const auto* effect = std::get_if<RunEffect>(&queued); effect && !stack.enabled) {
    start_effect(call, *effect);
    TOVA_TRACE("[trace-run] run_stack flush effect={} arg1={} arg2={}", effect->effect_id,
               effect->duration_ms, effect->effect_arg);
  } else if (std::holds_alternative<RunNoWait>(queued) && !stack.enabled) {
    TOVA_TRACE("[trace-run] run_stack flush no_wait");
  }
  TOVA_TRACE("[trace-run] run_stack enabled={}", stack.enabled);
  return Value{1};
}

constexpr Call kRows[] = {
    {0, "", pops<3, run>},
    {1, "run_no_wait", run_no_wait},
    {2, "run_stack", pops_or<run_stack, 0>},
};

}  // namespace

const CallTable kRunCalls = table_of<call_group::kRun, kRows>;

}  // namespace tova
