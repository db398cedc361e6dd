// Skip and auto modes. The script sets them, the message window and the input feed them, and
// whatever takes time asks the skip word whether to finish at once.
#pragma once

#include "base/types.h"

namespace tova {

// Bits of the skip word; 0 means that nothing is being skipped.
namespace skip_bit {
inline constexpr i32 kSkipMode = 0x01;
inline constexpr i32 kCtrlHeld = 0x04;
inline constexpr i32 kAdvance = 0x08;
inline constexpr i32 kSceneSkip = 0x10;    // set during a scene skip
inline constexpr i32 kHistorySkip = 0x20;  // set during a history skip
}  // namespace skip_bit

struct SkipState {
  constexpr bool may_skip_line() const { return skip_gate != 0 || current_line_read; }

  bool text_skip_enabled = false;
  bool text_auto_enabled = false;
  i32 skip_gate = 0;            // not 0: unread lines may be skipped too
  i32 auto_speed_percent = 50;  // 0 to 100
  bool scene_skip = false;
  bool current_line_read = false;
  i32 skip_key_word = 0;  // the input's part of the skip word, renewed at every slice
};

// The skip word of a history skip or a scene skip, whatever the player presses: every bit but that
// of the other kind of skip, and under the standard dialect a scene skip sets that one too.
constexpr i32 forced_skip_word(bool history_skip_armed, bool newer_dialect) {
  if (history_skip_armed) return ~skip_bit::kSceneSkip;
  return newer_dialect ? ~skip_bit::kHistorySkip : -1;
}

// The skip word. `history_skip_armed` is the VM's mark, `newer_dialect` the core assets' flag.
constexpr i32 skip_mode_flags(const SkipState& skip, bool history_skip_armed, bool newer_dialect) {
  if (history_skip_armed || (skip.scene_skip && skip.may_skip_line())) {
    return forced_skip_word(history_skip_armed, newer_dialect);
  }
  return skip.skip_key_word |
         (skip.text_skip_enabled && skip.may_skip_line() ? skip_bit::kSkipMode : 0);
}

}  // namespace tova
