// The icons beside the lines of the open history window: a sprite on lines that have a voice, and
// buttons for the speaker's face and for the way back to a checkpoint.
#pragma once

#include <array>
#include <map>

#include "ui/buttons/button_state.h"
#include "ui/history/history_window.h"

namespace tova {

struct HistoryIconSpec {
  bool operator==(const HistoryIconSpec&) const = default;

  std::string name;
  i32 x = 0;
  i32 y = 0;
  i32 group = -1;
  i32 index = 0;  // 0 for the bottom line, counting up
  u32 click_point = 0;
  u32 hover_point = 0;
  i32 priority = 0;
  bool animated = false;  // a button, not a plain sprite
};

// What the script has chosen. This much travels with a save.
struct HistoryIconSettings {
  bool operator==(const HistoryIconSettings&) const = default;

  bool voice_icon_set = false;
  u32 voice_icon_operand = 0;
  std::string voice_icon_name;

  bool face_enabled = false;
  bool face_shown = false;  // stamped on each new line
  i32 face_x = 0;
  i32 face_y = 0;
  i32 face_group = 0;
  u32 face_click_point = 0;

  bool secondary_enabled = false;
  i32 secondary_x = 0;
  i32 secondary_y = 0;
  i32 secondary_group = 0;
  u32 secondary_click_point = 0;
  u32 secondary_hover_point = 0;
  u32 secondary_update_point = 0;
  std::string secondary_name;
};

struct HistoryIconState : HistoryIconSettings {
  // Has the sound that was there released.
  void replace_sound(std::optional<AudioHandle>& sound, std::optional<AudioHandle> with) {
    if (const auto old = std::exchange(sound, with)) pending_sound_releases.push_back(*old);
  }

  std::array<std::optional<AudioHandle>, 3> face_sounds;
  std::optional<AudioHandle> face_call_sound;
  std::vector<AudioHandle> pending_sound_releases;

  bool built = false;
  std::vector<HistoryIconSpec> built_icons;
  std::vector<SpriteHandle> icon_sprites;
  std::map<ButtonKey, SpriteHandle> icon_buttons;
};

// The icons of the visible lines, from the bottom line up.
std::vector<HistoryIconSpec> wanted_history_icons(const HistoryIconSettings& icons,
                                                  HistoryWindow& window, HistorySources sources,
                                                  const ButtonState& buttons, i32 priority_cursor);

}  // namespace tova
