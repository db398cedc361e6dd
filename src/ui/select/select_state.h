// The choice menu: the script opens a block, declares its options, and then polls until one of
// them is chosen.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gfx/sprite.h"

namespace tova {

inline constexpr std::string_view kSelectLog = "qel_vm::runtime::select";

// An option as the script declares it.
struct OptionRequest {
  bool operator==(const OptionRequest&) const = default;

  std::string text;        // with its markup
  std::string background;  // empty for none
  Vec2i pos;               // in the script's space
  i32 target = 0;
  u32 flags = 0;
  i32 base_row = 0;
};

struct SelectItem {
  static constexpr u32 kShown = 1;
  static constexpr u32 kEnabled = 2;

  bool enabled() const { return flags & kEnabled; }
  bool operator==(const SelectItem&) const = default;

  std::optional<SpriteHandle> background_sprite;
  std::optional<SpriteHandle> text_sprite;
  i32 target = 0;  // a point
  u32 flags = 0;
  i32 base_row = 0;  // of the background sheet; the hovered row follows it
  PixelRect rect;
};

// What the script sets of its choices besides their options, which outlasts each block.
struct SelectSettings {
  bool operator==(const SelectSettings&) const = default;

  u32 background = 0;  // a resource-name operand
  u32 normal_color = 0xFFFFFFFF;
  u32 hover_color = 0xFFFFFFFF;
  u32 color3 = 0xFFFFFFFF;
  u32 enter_point = 0;
  u32 leave_point = 0;
  u32 choose_point = 0;
  bool locked = false;  // every background shows its first rows
};

struct SelectState : SelectSettings {
  static constexpr u64 kMaxOptions = 16;

  // Each half of `reaction` is an option's index plus one, or 0, with this bit on a choice.
  static constexpr u32 kChosen = 0x200;

  // Options by their index, or -1.
  i32 hovered() const { return static_cast<i32>(reaction & 0xFF) - 1; }
  i32 hovered_before() const { return static_cast<i32>(reaction >> 16 & 0xFF) - 1; }
  i32 chosen() const { return reaction & kChosen ? hovered() : -1; }

  bool operator==(const SelectState&) const = default;

  std::vector<SelectItem> items;
  // Hidden ones too, so that a save can have them declared again.
  std::vector<OptionRequest> declared;
  u64 declared_count = 0;  // hidden options count too
  bool active = false;     // options may be declared
  bool committed = false;  // the player is choosing
  u32 reaction = 0;        // this poll's in the low half, the last one's in the high
  i32 keyboard_cursor = -1;
  bool keyboard_mode = false;  // until the mouse moves
  std::optional<Vec2i> last_cursor;
};

}  // namespace tova
