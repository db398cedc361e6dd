#include "script/script_context.h"

#include <iterator>
#include <utility>

namespace tova {

void ScriptContext::repeat_call(CallId call, i32 kept) {
  // Records left at this depth or deeper give way to the new one.
  take_repeated_call();
  rewind_call();
  repeated_calls.push_back({call, pc, return_stack.size(), kept, taken, value_stack.size()});
}

std::optional<i32> ScriptContext::take_repeated_call() {
  std::optional<i32> kept;
  // Any other call at this depth or deeper was left by a jump, and will not run again.
  while (!repeated_calls.empty() && repeated_calls.back().depth >= return_stack.size()) {
    const RepeatedCall& last = repeated_calls.back();
    if (last.depth == return_stack.size() && last.pc + call_len == pc) {
      kept = last.kept;
      taken = last.taken;
    }
    repeated_calls.pop_back();
  }
  return kept;
}

// By the rule by which a repeat finds its record: the place where the script goes on at that
// depth is the call.
bool ScriptContext::returns_to(const RepeatedCall& repeated) const {
  if (repeated.depth == return_stack.size()) return repeated.pc == pc;
  return repeated.depth < return_stack.size() && return_stack[repeated.depth] == repeated.pc;
}

Words ScriptContext::stack_before_repeated_calls() const {
  Words stack = value_stack;
  // The innermost first: a call further out took its values from under those of the calls within.
  for (size_t i = repeated_calls.size(); i-- > 0;) {
    const RepeatedCall& repeated = repeated_calls[i];
    if (!returns_to(repeated)) continue;
    const TakenValues& values = repeated.taken;
    // A callback that took values from under the call leaves its place lower.
    const auto at = stack.begin() + static_cast<ptrdiff_t>(std::min(repeated.place, stack.size()));
    const auto first = values.words.begin();
    stack.insert(at, std::make_reverse_iterator(first + values.count),
                 std::make_reverse_iterator(first));
  }
  return stack;
}

bool ScriptContext::enter_nested_call(u32 target) {
  if (return_stack.size() >= kMaxStackDepth) return false;
  return_stack.push_back(std::exchange(pc, target));
  return true;
}

}  // namespace tova
