#include "ui/input/input_state.h"

#include "base/arithmetic.h"
#include "base/overloaded.h"

namespace tova {
namespace {

constexpr u32 kRepeatDelayMs = 501;
constexpr i32 kOutside = -1;

void apply_key(InputState& input, std::optional<KeyCode> key, bool down) {
  if (!key) return;
  input.vk_down[key->virtual_key] = down;
  if (down) {
    input.key_push |= key->bit & ~input.key_held;
    input.key_held |= key->bit;
    input.key_down |= key->bit;
  } else {
    input.key_pull |= key->bit & input.key_held;
    input.key_held &= ~key->bit;
    input.key_on &= ~key->bit;
    input.key_down &= ~key->bit;
  }
}

i32 to_logical(double position, u32 logical_extent, u32 window_extent) {
  if (logical_extent == 0) return trunc_sat(position);
  const float scale = static_cast<float>(logical_extent) / static_cast<float>(window_extent);
  const i32 scaled = trunc_sat(scale * static_cast<float>(position));
  const i32 limit = saturate<i32>(logical_extent);
  return scaled >= -limit && scaled < limit ? scaled : kOutside;
}

void place_cursor(InputState& input) {
  input.cursor_x =
      to_logical(input.raw_cursor_x, input.logical_size.width, input.window_size.width);
  input.cursor_y =
      to_logical(input.raw_cursor_y, input.logical_size.height, input.window_size.height);
}

i32 movement(i32 so_far, i32 from, i32 to) {
  return to == kOutside ? 0 : wrapping_add(so_far, wrapping_sub(to, from));
}

void move_cursor(InputState& input, CursorEvent event) {
  const Vec2i previous = input.cursor();
  input.raw_cursor_x = event.x;
  input.raw_cursor_y = event.y;
  place_cursor(input);
  if (std::exchange(input.cursor_known, true)) {
    input.move_dx = movement(input.move_dx, previous.x, input.cursor_x);
    input.move_dy = movement(input.move_dy, previous.y, input.cursor_y);
  }
}

// Sideways scrolling reports a delta of 0, which is no step at all.
void turn_wheel(InputState& input, float delta) {
  if (delta < 0) input.wheel = 1;
  if (delta > 0) input.wheel = -1;
}

}  // namespace

void InputState::apply_event(const EngineInput& event) {
  std::visit(
      Overloaded{
          [&](const KeyEvent& key) { apply_key(*this, key_bit_for_name(key.name), key.down); },
          [&](MouseButtonEvent mouse) {
            apply_key(*this, key_bit_for_mouse_button(mouse.button), mouse.pressed);
          },
          [&](CursorEvent cursor) { move_cursor(*this, cursor); },
          [&](WheelEvent turn) { turn_wheel(*this, turn.delta); },
          [&](ResizeEvent size) {
            client_size = PixelSize{size.width, size.height}.at_least_one();
          },
          [](FocusEvent) {},
      },
      event);
}

void update_frame_geometry(InputState& input, u32 logical_width, u32 logical_height) {
  input.window_size = input.client_size;
  input.logical_size = PixelSize{logical_width, logical_height}.at_least_one();
  if (input.cursor_known) place_cursor(input);
}

void update_repeat(InputState& input, u32 now_ms) {
  input.key_repeat = 0;
  if (input.key_push != 0) {
    input.last_push = input.key_push;
    input.last_push_ms = now_ms;
  } else if ((input.last_push & input.key_on) == 0) {
    input.last_push = 0;
  } else if (now_ms - input.last_push_ms >= kRepeatDelayMs) {
    input.key_repeat = input.unmasked(input.last_push);
  }
}

void consume_frame_input(InputState& input, u32 bits) {
  input.key_down &= ~bits;
  input.key_on &= ~bits;
  input.key_push &= ~bits;
  input.key_pull &= ~bits;
  input.key_repeat &= ~bits;
}

void consume_advance(InputState& input) {
  const u32 pressed = input.key_push & key_bit::kAdvance;
  input.key_push &= ~pressed;
  input.key_pull &= ~pressed;  // a press and its release can come in the same frame
  if (input.wheel > 0) input.wheel = 0;
}

void finish_frame(InputState& input) {
  input.key_down = input.key_on = input.key_held;
  input.key_push = input.key_pull = input.key_repeat = 0;
  input.move_dx = input.move_dy = 0;
  input.wheel = 0;
}

}  // namespace tova
