// Script-defined buttons. A button is a sprite, whose sheet has a row for each of its looks, and a
// record of the jump points that it triggers. Any two numbers make a key, and every reader puts up
// with a sprite that has gone.
#pragma once

#include <compare>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assets/decode_memo.h"
#include "audio/audio_handle.h"
#include "base/lookup.h"
#include "gfx/sprite.h"

namespace tova {

// In a pattern, any negative number matches everything.
inline constexpr i32 kAnyButton = -1;

constexpr bool matches_pattern(i32 number, i32 pattern) { return pattern < 0 || number == pattern; }

// The numbers that the newer calls insist on.
constexpr bool is_standard_group(i32 group) { return group >= 0 && group < 16; }
constexpr bool is_standard_index(i32 index) { return index >= 0 && index < 128; }

struct ButtonKey {
  constexpr bool matches(ButtonKey pattern) const {
    return matches_pattern(group, pattern.group) && matches_pattern(index, pattern.index);
  }
  constexpr bool is_standard() const {
    return is_standard_group(group) && is_standard_index(index);
  }

  friend constexpr auto operator<=>(ButtonKey, ButtonKey) = default;

  i32 group = 0;
  i32 index = 0;
};

namespace button_flag {
inline constexpr u32 kOnPush = 0x1;
inline constexpr u32 kOnRepeat = 0x2;       // on a push, and again while it is held
inline constexpr u32 kKeepsCell = 0x4;      // the script chooses its look
inline constexpr u32 kSilent = 0x8;         // under the newer dialect
inline constexpr u32 kPixelTest = 0x10000;  // its transparent pixels are not part of it
}  // namespace button_flag

struct Button {
  bool operator==(const Button&) const = default;

  std::string name;
  std::optional<std::string> anim_resource;
  std::optional<i32> onmouse_point;
  std::optional<i32> offmouse_point;
  std::optional<i32> gosub_point;
  u64 serial = 0;  // of two buttons at one priority, the later is on top
  Vec2i pos;
  Vec2i sprite_offset;  // from `pos`
  u32 entry_flag = 0;
  SpriteHandle handle;
  i32 toggle = 0;  // the idle row; the hovered and the pressed rows follow it
  i32 slider_offset = 0;
  u32 play_flag = 0;
  bool visible = true;
  bool enabled = true;
  bool locked = false;
  u8 alpha = 255;
};

struct ButtonGroup {
  bool operator==(const ButtonGroup&) const = default;

  std::optional<i32> expansion_index;
  i32 normal_image = 0;  // despite the names, the hover sound...
  i32 hover_image = 0;   // ...and the click sound
  i32 onmouse_index = 0;
  i32 offmouse_index = 0;
  i32 push_index = 0;
  i32 toggle = 0;
  u32 lock_start_ms = 0;
  u32 lock_duration_ms = 0;  // 0 locks until the script unlocks
  bool slide_ended = false;
  bool locked = false;
};

// A click that waits for its sound to end before the script hears of it.
struct HitTarget {
  i32 index = 0;
  bool armed = false;  // the sound has yet to start
};

struct ButtonSounds {
  void append_to(std::vector<AudioHandle>& handles) const {
    if (click_sound) handles.push_back(*click_sound);
    handles.insert(handles.end(), hover_voices.begin(), hover_voices.end());
  }

  std::optional<AudioHandle> click_sound;
  std::vector<AudioHandle> hover_voices;  // copies, so that quick hovers can overlap
  std::pair<i32, i32> source_names;       // the group's operands when these were loaded
};

// A key, mouse button or wheel direction that is bound straight to a jump point.
struct SystemButton {
  bool operator==(const SystemButton&) const = default;

  i32 point = 0;
  u32 mode = 0;  // the input bits whose auto-repeat fires it too
  bool enabled = false;
};

// Keeps one click from being taken twice.
struct InputLock {
  static constexpr u32 kAfterClickMs = 100;
  static constexpr u32 kAfterCallbackMs = 50;

  void arm(u32 now_ms, u32 for_ms) { *this = {true, now_ms, for_ms}; }
  void expire(u32 now_ms) {
    if (active && now_ms - start_ms >= duration_ms) *this = {false, start_ms, 0};
  }
  bool operator==(const InputLock&) const = default;

  bool active = false;
  u32 start_ms = 0;
  u32 duration_ms = 0;
};

struct ButtonState {
  bool is_group_locked(i32 group) const {
    const ButtonGroup* record = find_in(button_groups, group);
    return record && record->locked;
  }

  std::map<ButtonKey, Button> buttons;
  u64 next_button_serial = 1;
  std::map<i32, ButtonGroup> button_groups;
  std::map<ButtonKey, i32> button_attachments;  // child to its parent's index in the same group
  std::map<i32, SystemButton> system_buttons;   // by slot

  // By group.
  std::map<i32, i32> onmouse_by_group;  // the button whose enter point has run
  std::map<i32, i32> clicked_by_group;  // the button that last sounded
  std::map<i32, i32> release_wait;      // the button pressed in release mode
  std::set<i32> sliding_groups;         // a knob is being dragged
  std::map<i32, HitTarget> hit_targets;
  std::map<i32, ButtonSounds> button_sounds;
  std::vector<AudioHandle> released_button_sounds;

  InputLock input_lock;
  u32 buttons_suspended = 0;
  bool release_mode = false;  // clicks count when the button comes up
  bool base_bar_open = false;

  DecodeMemo last_image;
};

// Calls `visit(key, button)` in key order for the buttons that match. It must not add or remove
// any.
template <typename State, typename Visit>
void for_each_matching(State& state, ButtonKey pattern, Visit visit) {
  const bool one_group = pattern.group >= 0;
  auto entry = one_group
                   ? state.buttons.lower_bound({pattern.group, std::numeric_limits<i32>::min()})
                   : state.buttons.begin();
  for (; entry != state.buttons.end(); ++entry) {
    if (one_group && entry->first.group != pattern.group) break;
    if (matches_pattern(entry->first.index, pattern.index)) visit(entry->first, entry->second);
  }
}

}  // namespace tova
