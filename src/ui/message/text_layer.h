// The state of the message window. The text calls write it and never draw; once a frame,
// `sync_text_window` turns it into the sprites "adv:text" and "adv:name".
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <vector>

#include "font/text_block.h"
#include "gfx/sprite.h"
#include "ui/message/reveal_order.h"

namespace tova {

// The values of a call that shows a line, in the order in which the script pushes them. As with
// the next two, std::bit_cast gives them as an array of words.
struct LineArgs {
  u32 mode = 0;  // when positive, the reveal time in milliseconds
  u32 text_id = 0;
  u32 name_or_aux_id = 0;
  u32 voice_or_aux_id = 0;

  bool operator==(const LineArgs&) const = default;
};

struct TextInitParams {
  i32 mode = 0;
  i32 window_y = 0;
  i32 name_x = 0;
  i32 height = 0;
  i32 wrap_width = 0;
  i32 text_y = 0;
  i32 text_x = 0;
  i32 font_size = 0;

  bool operator==(const TextInitParams&) const = default;
};

struct VisualNovelParams {
  i32 panel_x = 0;
  i32 text_top = 0;
  std::array<i32, 2> unused{};
};

struct PendingAlphaDelta {
  i32 delta = 0;
  u32 duration_ms = 0;
  u32 start_ms = 0;
};

// The lines before this one are shown whole, those after it not at all.
struct LineReveal {
  size_t line = 0;
  u32 width = 0;

  bool operator==(const LineReveal&) const = default;
};

// What a composed frame of the window shows of its layout.
struct CompositionKey {
  std::optional<LineReveal> line_reveal;
  std::optional<u32> order_progress;
  std::optional<u32> wait_mark_frame;

  bool operator==(const CompositionKey&) const = default;
};

// The wait mark as a composition draws it: its picture, and where it lies on the panel.
struct PlacedMark {
  RgbaImage picture;
  i64 x = 0;
  i64 y = 0;

  bool operator==(const PlacedMark&) const = default;
};

// A composed picture of the window, and what it shows.
struct ComposedPanel {
  RgbaImage picture;
  CompositionKey key;
  std::optional<PlacedMark> mark;
};

// One line, laid out.
struct TextLayout {
  RgbaImage panel;
  TextBlock text;
  std::optional<RevealOrder> reveal_order;
  u32 text_left = 0;  // inside the panel
  u32 text_top = 0;
  i32 panel_x = 0;  // on the screen
  i32 panel_y = 0;
  // The last composition, which the text sprite shows, and the one before it, which the next is
  // drawn into where the two differ once nothing else holds its pixels.
  std::optional<ComposedPanel> shown;
  std::optional<ComposedPanel> spare;
};

struct TextLayer {
  // Has the line laid out afresh, for when fonts or the language have changed.
  void invalidate_layout() {
    layout_cache.reset();
    dirty = true;
  }

  // Shows the rest of the line at once.
  void complete_reveal() {
    reveal_enabled = false;
    dirty = true;
  }

  u16 font_size() const { return static_cast<u16>(std::clamp(init_params.font_size, 1, 0xFFFF)); }

  LineArgs args;
  TextInitParams init_params;
  VisualNovelParams visual_novel_params;
  i32 window_alpha = 0;
  u32 text_mode = 0;
  u32 base_resource = 0;
  u32 icon_mode = 0;
  u32 text_button = 0;  // the group that holds the window's button
  u32 text_color = 0xFF000000;
  u32 effect_color = 0xFFFFFFFF;
  u32 last_text_value = 0;

  u32 last_change_ms = 0;
  u32 reveal_start_ms = 0;
  u32 reveal_duration_ms = 0;
  u32 gate_reveal_ms = 0;
  u32 auto_wait_ms = 0;

  bool initialized = false;
  bool visible = false;
  bool reveal_enabled = false;
  bool dirty = false;  // the layout must be rebuilt
  bool wait_icon_shown = false;
  bool voice_cut = false;  // only the script reads it

  std::optional<SpriteHandle> sprite;
  std::optional<SpriteHandle> name_sprite;
  std::vector<PendingAlphaDelta> pending_alpha_deltas;

  std::optional<TextLayout> layout_cache;
  std::optional<CompositionKey> last_composition;
  std::optional<RgbaImage> base_image_cache;
  u32 cached_base_value = 0;
  std::optional<RgbaImage> wait_mark_sheet;  // the picture of the extended strip
  bool wait_mark_attempted = false;
};

// What outlives the window: the player's speed, the lines seen so far, the script's way of
// revealing. Skip and auto modes are in ui/input/skip_state.h.
struct TextSettings {
  i32 text_speed_percent = 0;  // 0 to 100; higher is slower
  std::set<u32> read_lines;
  std::optional<TextAnimationMode> text_animation;
};

// Keeps the colours, and the sprites for the next update to remove.
void reset_text_layer(TextLayer& text);

// Forgets the line, but not the window.
void clear_text_line(TextLayer& text);

// The instruction of that name: forgets the line and hides the window until the next.
void reset_adv(TextLayer& text);

// 0 when no reveal is running.
u32 reveal_remaining_ms(const TextLayer& text, u32 now_ms);

}  // namespace tova
