// The calls through which a script posts a jump point to itself and polls for it.
#include "assets/script_image.h"
#include "calls/call_tables.h"

namespace tova {
namespace {

// Posts a script address in a slot, hands out the slot's number once polled, and looks the address
// up by that number. The three calls share the runtime's MessageSlots, which create_message
// empties first, so a new message replaces an unread one.
ExtcallOutcome create_message(CallContext& call, Args<1> args) {
  const auto [point_id] = args;
  const auto target = resolve_point(call.world.assets.points, static_cast<u32>(point_id));
  MessageSlots& slots = call.runtime.messages;
  slots.messages = {};
  // Clamped to the slots there are: -5 posts in slot 0.
  const size_t slot = std::min<size_t>(std::max(point_id, 0), slots.messages.size() - 1);
  slots.post(slot, point_id, target ? target->value_or(0) : 0);
  return Value{1};
}

ExtcallOutcome get_message(CallContext& call) {
  const auto slot = call.runtime.messages.take_posted();
  return slot ? Value{*slot} : Value{-1};
}

ExtcallOutcome get_message_param(CallContext& call, Args<1> given) {
  // As unsigned, -1 lies past the last slot and gives 0.
  const auto slot = static_cast<u32>(given[0]);
  const auto& messages = call.runtime.messages.messages;
  return Value{slot < messages.size() ? messages[slot].target_pc : 0};
}

constexpr Call kRows[] = {
    {0, "create_message", pops_or<create_message, 0>},
    {1, "get_message", get_message},
    {2, "get_message_param", pops_or<get_message_param, -1>},
};

}  // namespace

const CallTable kMessageCalls = table_of<call_group::kMessage, kRows>;

}  // namespace tova
