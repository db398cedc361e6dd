// The system group's calls on the keyboard and mouse: reading them, masking them, clearing them.
#include "calls/call_tables.h"
#include "runtime/interface_passes.h"

namespace tova {
namespace {

// Answers script polls of the keyboard and mouse, and stores the masks laid over them. key_canncel
// and input_clear write to the shared InputControl, then renew the skip word, in that order. The
// get_pull_key, get_on_key and get_push_key polls read one word each through masked_view, while
// get_async_key reads the key table directly.
ExtcallOutcome key_canncel(CallContext& call, Args<2> args) {
  const auto [key_mask, extended_mask] = args;
  InputControl& control = call.runtime.input_control;
  control.key_mask = static_cast<u32>(key_mask);
  control.extended_mask = static_cast<u32>(extended_mask);
  control.key_mask_acc |= control.key_mask;
  control.extended_mask_acc |= control.extended_mask;
  renew_skip_key_word(call.world);
  return Value{1};
}

template <u32 InputState::*Word>
ExtcallOutcome get_keys(CallContext& call) {
  return Value{masked_view(call.world).*Word};
}

ExtcallOutcome input_clear(CallContext& call) {
  InputControl& control = call.runtime.input_control;
  control.clear_queries = control.clear_next_frame = true;
  renew_skip_key_word(call.world);
  return Continue{};
}

ExtcallOutcome get_async_key(CallContext& call, Args<1> args) {
  const auto [virtual_key] = args;
  const auto& down = call.world.input.vk_down;
  // A negative code turns into a huge one: -1 becomes 4294967295, fails the size test and answers
  // false without indexing.
  const auto code = static_cast<u32>(virtual_key);
  return Value{code < down.size() && down[code]};
}

constexpr Call kRows[] = {
    {18, "key_canncel", pops<2, key_canncel>},
    {32, "get_pull_key", get_keys<&InputState::key_pull>},
    {33, "get_on_key", get_keys<&InputState::key_on>},
    {34, "get_push_key", get_keys<&InputState::key_push>},
    {35, "input_clear", input_clear},
    {54, "get_async_key", pops<1, get_async_key>},
};

}  // namespace

const CallTable kInputCalls = table_of<call_group::kSystem, kRows>;

}  // namespace tova
