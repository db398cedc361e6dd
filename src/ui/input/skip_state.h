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

// Who is skipping. The readers below ask different questions on purpose, and each asks its own:
// - the skip word (`skip_mode_flags`), and who skips by it (`anything_skips` and the three after
//   it): what takes time finishes at once.
// - `skips_line_by_mode`: the line call passes its line instead of waiting for a click, and the
//   waits for a click end. Ctrl is not among these: a game that reads on while it is held asks
//   for that itself.
// - `hurries_line`: a reveal under way ends at once; holding Ctrl hurries the line like this but
//   does not pass its click.
// - `skips_movie`: a movie is not started at all; skip mode and Ctrl do not pass over movies.
// - `ends_movie_wait`: a wait for a movie already under way ends on any skip.

// The skip word of a history skip or a scene skip, whatever the player presses: every bit but that
// of the other kind of skip, and under the standard dialect a scene skip sets that one too.
constexpr i32 forced_skip_word(bool history_skip_armed, bool newer_dialect) {
  if (history_skip_armed) return ~skip_bit::kSceneSkip;
  return newer_dialect ? ~skip_bit::kHistorySkip : -1;
}

// The input's part of the skip word (the value of `SkipState::skip_key_word`), `input_bits` being
// what the player's keys make of it. A history or scene skip sets it even on a line that may not
// be skipped.
constexpr i32 skip_key_word_from_input(const SkipState& skip, bool history_skip_armed,
                                       bool newer_dialect, i32 input_bits) {
  if (history_skip_armed || skip.scene_skip) {
    return forced_skip_word(history_skip_armed, newer_dialect);
  }
  return input_bits;
}

// A history skip passes every line, a scene skip only one that may be skipped.
constexpr bool forces_skip_word(const SkipState& skip, bool history_skip_armed) {
  return history_skip_armed || (skip.scene_skip && skip.may_skip_line());
}

constexpr bool skip_mode_applies(const SkipState& skip) {
  return skip.text_skip_enabled && skip.may_skip_line();
}

// The skip word. `history_skip_armed` is the VM's mark, `newer_dialect` the core assets' flag.
constexpr i32 skip_mode_flags(const SkipState& skip, bool history_skip_armed, bool newer_dialect) {
  if (forces_skip_word(skip, history_skip_armed)) {
    return forced_skip_word(history_skip_armed, newer_dialect);
  }
  return skip.skip_key_word | (skip_mode_applies(skip) ? skip_bit::kSkipMode : 0);
}

// The skip word without the input's part: the keys alone never pass a line.
constexpr bool skips_line_by_mode(const SkipState& skip, bool history_skip_armed) {
  return forces_skip_word(skip, history_skip_armed) || skip_mode_applies(skip);
}

constexpr bool hurries_line(const SkipState& skip, bool history_skip_armed, bool ctrl_held) {
  return skips_line_by_mode(skip, history_skip_armed) || ctrl_held;
}

// What the callers of the skip word ask of it: who skips, each question with its own bits.

// Anyone: a wait, fade, effect or transition finishes at once, or is shortened.
constexpr bool anything_skips(i32 skip_word) { return skip_word != 0; }

// A scene skip, whatever the dialect: no savepoint is armed for the scene.
constexpr bool scene_skips(i32 skip_word) { return (skip_word & skip_bit::kSceneSkip) != 0; }

// A scene or a history skip, the two that run the script on to a later place whatever the player
// presses: what is only seen or heard on the way, such as a sound's wait, is passed over.
constexpr bool scene_or_history_skips(i32 skip_word) {
  return (skip_word & (skip_bit::kSceneSkip | skip_bit::kHistorySkip)) != 0;
}

// Skip mode, or the player holding Ctrl: a sound effect not marked to sound anyway is not started.
constexpr bool mode_or_ctrl_skips(i32 skip_word) {
  return (skip_word & (skip_bit::kSkipMode | skip_bit::kCtrlHeld)) != 0;
}

// Only a scene skip passes over a movie, and a history skip too in a game whose script calls the
// time; the bits of skip mode, Ctrl and an advance key do not.
constexpr bool skips_movie(i32 skip_word, bool script_calls_time) {
  const i32 mask = skip_bit::kSceneSkip | (script_calls_time ? skip_bit::kHistorySkip : 0);
  return (skip_word & mask) != 0;
}

constexpr bool ends_movie_wait(i32 skip_word) { return anything_skips(skip_word); }

}  // namespace tova
