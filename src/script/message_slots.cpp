/*
 * Posts messages into slots, overwriting any unread one, and takes them back lowest slot first.
 */
#include "script/message_slots.h"

#include "base/arithmetic.h"

namespace tova {

void MessageSlots::post(size_t slot, i32 point_id, u32 target_pc) {
  // The outer `max` keeps serials at 1 or above, even from a negative counter.
  marker_serial = std::max(saturating_add(marker_serial, 1), 1);
  messages[slot] = {marker_serial, point_id, target_pc, true};
  if (markers.size() == kMaxMarkers) markers.pop_front();
  markers.push_back(messages[slot]);
}

std::optional<size_t> MessageSlots::take_posted() {
  for (size_t slot = 0; slot < messages.size(); ++slot) {
    if (std::exchange(messages[slot].posted, false)) return slot;
  }
  return std::nullopt;
}

}  // namespace tova
