// The calls by which a script waits, and its stopwatches.
#include "base/log.h"
#include "calls/call_tables.h"

namespace tova {
namespace {

// Turns the script's wait calls into wait requests and keeps its stopwatches. Click waits also
// switch the text layer's wait icon, and with no message showing an untimed one returns at once.
// The timing state is in the runtime's waits: a start time that wait_sync_get_time measures from,
// a release that lasts across repeated runs of wait_sync_release, and a stack of time marks.
constexpr i32 kUntilClick = -1;

// Zero and negative times become 1 ms: -5 gives 1, 40 stays 40.
constexpr u32 at_least_1(i32 ms) { return static_cast<u32>(std::max(ms, 1)); }

bool shows_message(const TextLayer& text) { return text.visible && text.last_text_value != 0; }

ExtcallOutcome wait(CallContext&, Args<2> args) {
  const auto [duration, skip_cancel] = args;
  TOVA_TRACE("[trace-script] wait duration_ms={}", duration);
  // With skip_cancel set a click ends the wait, and a negative duration leaves the click as the
  // only way out.
  if (skip_cancel != 0) {
    TOVA_TRACE("[trace-script] wait skip_cancel={}", skip_cancel);
    return Wait{
        1, duration < 0 ? WaitRequest::Click() : WaitRequest::ClickOrTime(at_least_1(duration))};
  }
  // Read as unsigned, so only 0 is raised to 1 here; a negative duration turns into a very large
  // one, and one equal to kForever becomes a frame wait.
  const auto ms = static_cast<u32>(duration);
  if (ms == WaitRequest::kForever) return Wait{1, WaitRequest::Frame(WaitRequest::kForever)};
  return Wait{1, WaitRequest::Time(std::max(ms, 1U))};
}

ExtcallOutcome wait_click(CallContext& call, Args<1> args) {
  const auto [duration] = args;
  TOVA_TRACE("[trace-script] wait_click duration_ms={}", duration);
  TextLayer& text = call.runtime.text;
  if (duration != kUntilClick) {
    text.wait_icon_shown = false;
    return Wait{1, WaitRequest::ClickOrTime(at_least_1(duration))};
  }
  // With no message to read, waiting for a click would only hold up the script. The icon is left
  // as it was.
  if (!shows_message(text)) return Value{1};
  text.dirty = true;
  text.wait_icon_shown = true;
  return Wait{1, WaitRequest::Click()};
}

ExtcallOutcome wait_click_no_anim(CallContext& call, Args<1> args) {
  const auto [duration] = args;
  TOVA_TRACE("[trace-script] wait_click_no_anim duration_ms={}", duration);
  // Cleared ahead of all three ways out, including the one that does not wait.
  call.runtime.text.wait_icon_shown = false;
  if (duration != kUntilClick) return Wait{1, WaitRequest::ClickOrTime(at_least_1(duration))};
  if (!shows_message(call.runtime.text)) return Value{1};
  return Wait{1, WaitRequest::Click()};
}

// The release is dropped along with the old start, so a half-finished one cannot carry on under
// the new stopwatch.
void restart_sync(CallContext& call, u32 start_ms) {
  call.runtime.waits.sync_start_ms = start_ms;
  call.runtime.waits.sync_release.reset();
}

ExtcallOutcome wait_sync_begin(CallContext& call) {
  restart_sync(call, call.now());
  TOVA_TRACE("[trace-script] wait_sync_begin");
  return Value{1};
}

// Takes its duration only on the run that starts the wait.
ExtcallOutcome wait_sync_release(CallContext& call) {
  std::optional<SyncRelease>& release = call.runtime.waits.sync_release;
  // An empty release marks the first run. Later runs find it filled and must not pop again, since
  // the operand is already gone.
  if (!release) {
    const auto [duration] = call.pop_or(1);
    release = {.duration_ms = at_least_1(duration), .start_ms = call.now()};
    TOVA_TRACE("[trace-script] wait_sync duration_ms={}", release->duration_ms);
    return Wait{1, WaitRequest::Time(release->duration_ms)};
  }
  // Unsigned subtraction stays right when the clock wraps: from 4294967290 to 10 is 16 ms.
  const u32 elapsed = call.now() - release->start_ms;
  if (elapsed < release->duration_ms) {
    // Woken after 480 of 500 ms, it waits for the remaining 20.
    const u32 remaining = release->duration_ms - elapsed;
    TOVA_TRACE("[trace-script] wait_sync_release remaining_ms={}", remaining);
    return Wait{1, WaitRequest::Time(remaining)};
  }
  // Lets the next call take a new duration.
  release.reset();
  TOVA_TRACE("[trace-script] wait_sync_release elapsed_ms={}", elapsed);
  return Value{1};
}

ExtcallOutcome wait_sync_end(CallContext& call) {
  restart_sync(call, 0);
  TOVA_TRACE("[trace-script] wait_sync_end");
  return Value{1};
}

// Gives up a running release but keeps the stopwatch's start, then waits one frame.
ExtcallOutcome wait_sync_step(CallContext& call) {
  call.runtime.waits.sync_release.reset();
  TOVA_TRACE("[trace-script] wait_sync_step");
  return Wait{1, WaitRequest::Frame(1)};
}

ExtcallOutcome wait_clear(CallContext& call) {
  restart_sync(call, 0);
  call.runtime.waits.time_marks.clear();
  TOVA_TRACE("[trace-script] wait_clear");
  return Value{1};
}

ExtcallOutcome wait_sync_get_time(CallContext& call) {
  const u32 elapsed = call.now() - call.runtime.waits.sync_start_ms;
  TOVA_TRACE("[trace-script] wait_sync_get_time elapsed_ms={}", elapsed);
  return Value{elapsed};
}

ExtcallOutcome wait_time_push(CallContext& call) {
  push_bounded(call.runtime.waits.time_marks, call.now());
  TOVA_TRACE("[trace-script] wait_time_push time_ms={}", call.now());
  return Value{1};
}

ExtcallOutcome wait_time_pop(CallContext& call) {
  auto& marks = call.runtime.waits.time_marks;
  // The newest mark goes first, so pairs nest: with pushes at 100 and 250, a pop at 300 gives 50
  // and one at 400 gives 300. Without a mark the answer is 0.
  const u32 elapsed = marks.empty() ? 0 : call.now() - marks.back();
  if (!marks.empty()) marks.pop_back();
  TOVA_TRACE("[trace-script] wait_time_pop elapsed_ms={}", elapsed);
  return Value{elapsed};
}

// With no operand, wait_click waits for a click but wait_click_no_anim takes 1 ms.
constexpr Call kRows[] = {
    {0, "wait", pops_or<wait, 1, 0>},
    {1, "wait_click", pops_or<wait_click, kUntilClick>},
    {2, "wait_sync_begin", wait_sync_begin},
    {3, "wait_sync_release", takes_itself<1, wait_sync_release>},
    {4, "wait_sync_end", wait_sync_end},
    {5, "", wait_sync_step},
    {6, "wait_clear", wait_clear},
    {7, "wait_click_no_anim", pops_or<wait_click_no_anim, 1>},
    {8, "wait_sync_get_time", wait_sync_get_time},
    {9, "wait_time_push", wait_time_push},
    {10, "wait_time_pop", wait_time_pop},
};

}  // namespace

const CallTable kWaitCalls = table_of<call_group::kWait, kRows>;

}  // namespace tova
