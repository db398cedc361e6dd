// The calls that start, stop and suspend the script thread.
#include "assets/script_image.h"
#include "base/debug_text.h"
#include "base/log.h"
#include "calls/call_tables.h"

namespace tova {
namespace {

// When the thread itself makes the call, the run slice must not save its old context afterwards.
void replace_thread(ScriptThread& thread, i32 point_id, std::optional<u32> start) {
  // A new context holds nothing but the start address, so no stack or other state of the old
  // thread carries over.
  thread.context.reset();
  if (start) thread.context = ScriptContext{.pc = *start};
  thread.wait.reset();
  thread.point_id = point_id;
  // Without a start address the thread is left stopped and has no context.
  thread.active = start.has_value();
  thread.replaced = thread.in_turn;
  thread.told_fault.reset();
}

ExtcallOutcome create_thread(CallContext& call, Args<1> args) {
  const auto [point_id] = args;
  // A negative id looks up point 0, but the thread keeps the id as given: after -3, get_thread
  // answers -3.
  const auto target =
      resolve_point(call.world.assets.points, static_cast<u32>(std::max(point_id, 0)));
  if (!target) {
    TOVA_WARN(log::kRuntime, "[trace-thread] create_thread point[{}] failed: {}", point_id,
              target.error());
  }
  // A failed lookup and a point without an address end alike: the old thread is gone, no new one
  // runs, and the script still gets 1.
  const std::optional<u32> start = target.value_or(std::nullopt);
  replace_thread(call.runtime.thread, point_id, start);
  TOVA_TRACE("[trace-thread] create_thread point_id={} target_pc={}", point_id, debug_text(start));
  return Value{1};
}

// Afterwards get_thread answers 0, the same as for a thread started at point 0.
ExtcallOutcome exit_thread(CallContext& call) {
  replace_thread(call.runtime.thread, 0, std::nullopt);
  TOVA_TRACE("[trace-thread] exit_thread");
  return Value{1};
}

ExtcallOutcome suspend_thread(CallContext& call, Args<1> args) {
  const auto [enabled] = args;
  // Nonzero lets the thread run and 0 halts it. Its context and wait are untouched, so it can go
  // on later.
  const bool old = std::exchange(call.runtime.thread.active, enabled != 0);
  TOVA_TRACE("[trace-thread] suspend_thread running={} old={}", enabled != 0, old);
  return Value{old};
}

ExtcallOutcome get_thread(CallContext& call) { return Value{call.runtime.thread.point_id}; }

using enum Dialect;
using enum Reach;

constexpr Call kRows[] = {
    {0, "create_thread", pops_or<create_thread, 0>, Both, ByName},
    {1, "exit_thread", exit_thread, Both, ByName},
    {2, "", pops_or<suspend_thread, 0>},
    {3, "get_thread", get_thread, Both, ByName},
};

}  // namespace

const CallTable kThreadCalls = table_of<call_group::kThread, kRows>;

}  // namespace tova
