#include "script/script_context.h"

#include <utility>

namespace tova {

void ScriptContext::repeat_call(CallId call, i32 kept) {
  // Records left at this depth or deeper give way to the new one.
  take_repeated_call();
  rewind_call();
  repeated_calls.push_back({call, pc, return_stack.size(), kept});
}

std::optional<i32> ScriptContext::take_repeated_call() {
  std::optional<i32> kept;
  // Any other call at this depth or deeper was left by a jump, and will not run again.
  while (!repeated_calls.empty() && repeated_calls.back().depth >= return_stack.size()) {
    const RepeatedCall& last = repeated_calls.back();
    if (last.depth == return_stack.size() && last.pc + call_len == pc) kept = last.kept;
    repeated_calls.pop_back();
  }
  return kept;
}

bool ScriptContext::enter_nested_call(u32 target) {
  if (return_stack.size() >= kMaxStackDepth) return false;
  return_stack.push_back(std::exchange(pc, target));
  return true;
}

}  // namespace tova
