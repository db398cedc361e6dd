// The eight slots through which a script, or the engine on its behalf, posts a message that the
// script polls for.
#pragma once

#include <array>
#include <deque>
#include <optional>

#include "base/types.h"

namespace tova {

struct MessageSlots {
  struct Message {
    i32 serial = 0;
    i32 point_id = 0;
    u32 target_pc = 0;
    bool posted = false;
  };

  static constexpr size_t kMaxMarkers = 1024;

  void post(size_t slot, i32 point_id, u32 target_pc);

  // Tells the script that skipping was refused or has stopped: message 1.
  void push_skip_marker() { post(1, 0, 0); }

  // The first slot with a posted message, which is then no longer posted.
  std::optional<size_t> take_posted();

  std::array<Message, 8> messages{};
  i32 marker_serial = 0;
  std::deque<Message> markers;  // the most recent messages, oldest first
};

}  // namespace tova
