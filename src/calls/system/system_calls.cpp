// The system group's calls on the flow of the script: skip and auto modes, the memory stack and the
// list of jump points. The group's window, font and input calls have tables of their own.
#include "base/log.h"
#include "calls/call_tables.h"

namespace tova {
namespace {

// Changes the state that steers the script's run: skip and auto settings, saved copies of the
// temporary memory, the list of jump points and the mounted game root. The setters write fields of
// SkipState that the get template reads back for other rows. memory_stack_push saves what
// memory_stack_pop later restores, newest first, and the three list_stack calls share one list.
// Most refusals still answer 1, so a script cannot tell them from success.
ExtcallOutcome skip_set(CallContext& call, Args<1> given) {
  const bool enabled = given[0] != 0;
  // Turning skip on can be refused; text_skip_enabled then keeps its old value and a skip marker
  // goes to the messages. Turning it off goes through without the question.
  if (enabled && !call.runtime.skip.may_skip_line()) {
    TOVA_TRACE("[trace-text] skip_set refused: current line unread");
    call.runtime.messages.push_skip_marker();
  } else {
    call.runtime.skip.text_skip_enabled = enabled;
    TOVA_TRACE("[trace-text] skip_set enabled={}", enabled);
  }
  return Value{1};
}

ExtcallOutcome auto_set(CallContext& call, Args<1> given) {
  call.runtime.skip.text_auto_enabled = given[0] != 0;
  TOVA_TRACE("[trace-text] auto_set enabled={}", call.runtime.skip.text_auto_enabled);
  return Value{1};
}

ExtcallOutcome auto_set_time(CallContext& call, Args<1> given) {
  // A value of 250 becomes 100 and -5 becomes 0. The text group's skip_gate_check hands this
  // figure to compute_auto_wait for each line.
  call.runtime.skip.auto_speed_percent = std::clamp(given[0], 0, 100);
  return Value{1};
}

ExtcallOutcome set_skip_mode(CallContext& call, Args<1> given) {
  call.runtime.skip.skip_gate = given[0];
  return Value{1};
}

// The field is a template argument, so one body serves all the getter rows, and auto lets it take
// fields of different types.
template <auto SkipState::*Setting>
ExtcallOutcome get(CallContext& call) {
  return Value{call.runtime.skip.*Setting};
}

// The operand is traced and has no other effect: even a 0 turns the scene skip on.
// cancel_scene_skip turns it off.
ExtcallOutcome scene_skip(CallContext& call, Args<1> args) {
  const auto [arg] = args;
  call.runtime.skip.scene_skip = true;
  TOVA_TRACE("[trace-system] scene_skip arg={}", arg);
  return Value{1};
}

ExtcallOutcome cancel_scene_skip(CallContext& call) {
  // The exchange clears the flag and tells what it was, so the trace appears only when a skip was
  // really under way.
  if (std::exchange(call.runtime.skip.scene_skip, false)) {
    TOVA_TRACE("[trace-system] cancel_scene_skip");
  }
  return Value{1};
}

// Makes no jump itself: it arms the skip, leaves the target in the Vm and lets the script
// continue. Number 57 has two rows, and the Newer one leads here while the other gives a fixed
// answer.
ExtcallOutcome history_skip(CallContext& call, Args<1> args) {
  const auto [target_pc] = args;
  call.vm.history_skip_armed = true;
  call.vm.history_skip_target = static_cast<u32>(target_pc);
  return Continue{};
}

ExtcallOutcome effect_enable(CallContext& call, Args<1> given) {
  call.runtime.stage.effects_enabled = given[0] != 0;
  return Value{1};
}

ExtcallOutcome clear_temp_memory(CallContext& call) {
  // Zeroes the words but keeps their number, so slots that were in range stay in range.
  std::ranges::fill(call.vm.temp_mem, 0);
  return Value{1};
}

ExtcallOutcome memory_stack_push(CallContext& call) {
  constexpr size_t kMaxCopies = 32;
  constexpr size_t kMaxWordsInAll = 4 * kMaxMemoryWords;
  auto& stack = call.runtime.system.memory_stack;
  // The sum starts with the copy about to be made, so the limit holds for the stack as it would be
  // after the push. With temp_mem at kMaxMemoryWords four copies fit and a fifth is refused, well
  // before the limit of 32.
  size_t words = call.vm.temp_mem.size();
  for (const Words& copy : stack) words += copy.size();
  if (stack.size() == kMaxCopies || words > kMaxWordsInAll) {
    TOVA_WARN(log::kRuntime, "[trace-system] memory_stack_push overflow");
  } else {
    stack.push_back(call.vm.temp_mem);
  }
  return Value{1};
}

ExtcallOutcome memory_stack_pop(CallContext& call) {
  auto& stack = call.runtime.system.memory_stack;
  if (stack.empty()) {
    TOVA_WARN(log::kRuntime, "[trace-system] memory_stack_pop underflow");
  } else {
    // temp_mem takes over the size of the saved copy along with its words. The move leaves a spent
    // element on top, which pop_back must then remove.
    call.vm.temp_mem = std::move(stack.back());
    stack.pop_back();
  }
  return Value{1};
}

ExtcallOutcome list_stack_push_point(CallContext& call, Args<1> args) {
  const auto [point] = args;
  // A point of 0 or less changes neither the list nor injected_jump_point, yet the script gets 1.
  if (point <= 0) return Value{1};
  SystemState& system = call.runtime.system;
  push_bounded(system.list_stack, point);
  system.injected_jump_point = point;
  TOVA_TRACE("[trace-system] list_stack_push_point point[{}] depth={} mode={}", point,
             system.list_stack.size(), system.list_pop_mode);
  return Value{1};
}

ExtcallOutcome list_stack_pop_count(CallContext& call, Args<1> args) {
  const auto [count] = args;
  auto& list = call.runtime.system.list_stack;
  call.runtime.system.list_pop_mode = count;
  // Drops at least one point and at most all: a count of 0 or -3 takes one, a count of 9 on a
  // depth of 4 takes four, and an empty list stays empty. Without the inner min the unsigned
  // subtraction would wrap. list_pop_mode keeps the count as it was given.
  list.resize(list.size() - std::min<size_t>(std::max(count, 1), list.size()));
  TOVA_TRACE("[trace-system] list_stack_pop_count count_mode={} depth={}", count, list.size());
  return Value{1};
}

ExtcallOutcome list_stack_get_count(CallContext& call) {
  const size_t depth = call.runtime.system.list_stack.size();
  TOVA_TRACE("[trace-system] list_stack_get_count depth={}", depth);
  return Value{depth};
}

ExtcallOutcome set_system_path(CallContext& call, Args<1> args) {
  const auto [profile] = args;
  // The answer tells the script whether the mount worked; a failure is logged and not passed on as
  // an error.
  const auto mounted = call.world.resolver.mount_game_root(profile);
  if (!mounted)
    TOVA_WARN(log::kRuntime, "set_system_path({}) failed: {}", profile, mounted.error());
  return Value{mounted.has_value()};
}

constexpr Call kRows[] = {
    {0, "skip_set", pops_or<skip_set, 0>},
    {1, "skip_is", get<&SkipState::text_skip_enabled>},
    {2, "auto_set", pops_or<auto_set, 0>},
    {3, "auto_is", get<&SkipState::text_auto_enabled>},
    {4, "", pops_or<auto_set_time, 0>},
    {5, "auto_get_time", get<&SkipState::auto_speed_percent>},
    {7, "", pops_or<set_skip_mode, 0>},
    {8, "", pops_or<effect_enable, 0>},
    {9, "", answer<0>},
    {10, "", get<&SkipState::skip_gate>},
    {11, "", answer<1, 1>},
    {14, "", clear_temp_memory},
    {21, "memory_stack_push", memory_stack_push},
    {22, "memory_stack_pop", memory_stack_pop},
    {23, "list_stack_push_point", pops_or<list_stack_push_point, 0>},
    {24, "list_stack_pop_count", pops_or<list_stack_pop_count, 0>},
    {25, "", answer<1>},  // clears a value that no call sets...
    {26, "", answer<0>},  // ...and this reads it
    {44, "set_system_path", pops<1, set_system_path>},
    {45, "set_allmosaicthumbnail", answer<1, 1>},
    {51, "scene_skip", pops_or<scene_skip, 0>},
    {52, "", cancel_scene_skip},
    {53, "", list_stack_get_count},
    {57, "history_skip", answer<1, 1>},
    {57, "history_skip", pops<1, history_skip>, Dialect::Newer},
};

}  // namespace

const CallTable kSystemCalls = table_of<call_group::kSystem, kRows>;

}  // namespace tova
