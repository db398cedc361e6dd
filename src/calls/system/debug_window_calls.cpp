// The calls of a debug window that this engine does not show.
#include "base/log.h"
#include "calls/call_tables.h"

namespace tova {
namespace {

// The eight arguments are taken and ignored, and the script gets 1 as if the text had been
// printed.
ExtcallOutcome debug_print(CallContext& /*call*/, Args<8> /*unused*/) { return Value{1}; }

ExtcallOutcome debug_window_set(CallContext& call, Args<1> args) {
  const auto [state] = args;
  // The state is only stored, and any value is accepted. The script gets the previous one back and
  // can restore it later: setting 1 over 0 returns 0.
  const i32 old = std::exchange(call.runtime.system.debug_window_state, state);
  TOVA_TRACE("[trace-debug] debug_window_set state={} old_state={}", state, old);
  return Value{old};
}

ExtcallOutcome debug_window_get(CallContext& call) {
  const i32 state = call.runtime.system.debug_window_state;
  TOVA_TRACE("[trace-debug] debug_window_get -> {}", state);
  return Value{state};
}

constexpr Call kRows[] = {
    {4, "debug_print", pops_all<8, debug_print>},
    {5, "debug_window_set", pops_or<debug_window_set, 0>},
    {6, "debug_window_get", debug_window_get},
};

}  // namespace

const CallTable kDebugWindowCalls = table_of<call_group::kDebugWindow, kRows>;

}  // namespace tova
