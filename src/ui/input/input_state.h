// The engine's picture of the keyboard and mouse. Events accumulate between frames, and an edge is
// visible to exactly one frame step. Every `key_` field is a whole input word: the mouse buttons
// are among its bits.
#pragma once

#include <bitset>

#include "gfx/geometry.h"
#include "ui/input/engine_input.h"
#include "ui/input/key_bits.h"

namespace tova {

struct InputState {
  // Takes every kind of event but a change of focus, which is the runtime's.
  void apply_event(const EngineInput& event);

  // Whether any of `bits` is in that word and not masked.
  bool pushed(u32 bits) const { return unmasked(key_push) & bits; }
  bool pulled(u32 bits) const { return unmasked(key_pull) & bits; }
  bool is_on(u32 bits) const { return unmasked(key_on) & bits; }
  bool is_down(u32 bits) const { return unmasked(key_down) & bits; }
  bool repeated(u32 bits) const { return unmasked(key_repeat) & bits; }
  u32 unmasked(u32 word) const { return word & ~key_mask_in_force; }

  // In release mode an input acts when it goes up, otherwise when it goes down.
  bool triggered(u32 bits, bool release_mode) const {
    return release_mode ? pulled(bits) : pushed(bits);
  }

  // Down is toward the user, and goes on through the text.
  bool wheel_down() const { return wheel > 0 && !(extended_mask_in_force & kHideWheel); }
  bool wheel_up() const { return wheel < 0 && !(extended_mask_in_force & kHideWheel); }

  // Space, Enter or the left button; Alt+Enter is the window's, not the story's.
  bool clicked(bool release_mode = false) const {
    return triggered(key_bit::kAdvance, release_mode) && !is_on(key_bit::kAlt);
  }
  bool advances(bool release_mode = false) const { return clicked(release_mode) || wheel_down(); }

  Vec2i cursor() const { return {cursor_x, cursor_y}; }

  std::bitset<256> vk_down;  // by virtual-key code; never masked
  u32 key_held = 0;          // only for finding edges; never masked
  u32 key_down = 0;          // from the press to the release
  u32 key_on = 0;            // from the frame after the press to the release
  u32 key_push = 0;
  u32 key_pull = 0;
  u32 key_repeat = 0;
  u32 last_push = 0;
  u32 last_push_ms = 0;
  u32 key_mask_in_force = 0;
  u32 extended_mask_in_force = 0;
  float wheel = 0;  // this frame's direction: 1, -1 or 0

  bool cursor_known = false;
  double raw_cursor_x = 0;  // in window pixels
  double raw_cursor_y = 0;
  i32 cursor_x = 0;  // in logical pixels; -1 when outside
  i32 cursor_y = 0;
  i32 move_dx = 0;
  i32 move_dy = 0;

  PixelSize client_size{1, 1};  // as last reported
  PixelSize window_size{1, 1};  // as this frame scales by
  PixelSize logical_size;       // 0 before the first frame
};

// The frame step opens with these two.
void update_frame_geometry(InputState& input, u32 logical_width, u32 logical_height);
void update_repeat(InputState& input, u32 now_ms);

// Hides these bits from the rest of the frame; all of them by default.
void consume_frame_input(InputState& input, u32 bits = ~0U);

// Hides this frame's presses of Space, Enter and the left button, and a forward wheel step, from
// the rest of the frame, for when one of them has been spent.
void consume_advance(InputState& input);

// Turns the frame's edges into plain held state.
void finish_frame(InputState& input);

}  // namespace tova
