/*
 * Answers where a button's sprite is drawn and which button a point falls on, from the button
 * state and the sprite store, and changes neither. Drawn positions include shake, movement and
 * offset, and the rectangles, the base bar and the trace all build on that one calculation. The
 * hit test walks the matching buttons once and keeps the topmost so far. The debug trace repeats
 * that test and gives a reason for each button that was not hit.
 */
#include "ui/buttons/button_geometry.h"

#include "base/arithmetic.h"
#include "base/ascii.h"
#include "base/debug_text.h"
#include "base/log.h"
#include "gfx/sprite_ops.h"

namespace tova {
namespace {

// Looks in group 0 only and ignores case. The walk does not stop early, so the check on `found` is
// what makes the first match win.
std::optional<SpriteHandle> find_window_button(const ButtonState& state, std::string_view name) {
  std::optional<SpriteHandle> found;
  for_each_matching(state, {0, kAnyButton}, [&](ButtonKey, const Button& button) {
    if (!found && equals_ignoring_case(button.name, name)) found = button.handle;
  });
  return found;
}

// Reports the first reason that applies. "out_of_rect" is what remains, so it also covers a button
// lying under another one or missed by the pixel test.
std::string_view miss_reason(const Button& button, const Sprite* sprite) {
  if (!button.enabled) return "disabled";
  if (button.locked) return "locked";
  if (!sprite || !sprite->visible) return "not_visible";
  return sprite->alpha() == 0 ? "alpha=0" : "out_of_rect";
}

void trace_button(ButtonKey key, const Button& button, const Sprite* sprite, bool hovered) {
  const PixelRect rect = sprite ? drawn_bounds(*sprite) : PixelRect{};
  TOVA_TRACE(
      "[trace-buttons]   group={} index={} name={} rect=[{},{},{},{}] vis={} en={} lock={} "
      "alpha={}/{} tog={} prio={} handle={} [{}]",
      key.group, key.index, button.name, rect.left, rect.top, rect.right, rect.bottom,
      sprite && sprite->visible, button.enabled, button.locked, button.alpha,
      sprite ? sprite->alpha() : 0, button.toggle, sprite ? draw_priority(*sprite) : 0,
      button.handle.value, hovered ? "HIT" : miss_reason(button, sprite));
}

}  // namespace

const Sprite* button_sprite(const ButtonState& state, const SpriteStore& sprites, ButtonKey key) {
  const Button* button = find_in(state.buttons, key);
  return button ? find_sprite(sprites, button->handle) : nullptr;
}

Vec2i drawn_origin(const Sprite& sprite) {
  // The float parts are summed before truncation and the whole-number offset is added after: pos.x
  // 10.6 with no delta and an offset of 5 gives 15.
  const ActionDelta& delta = sprite.delta;
  return {saturating_add(trunc_sat(sprite.pos.x + delta.shake_x + delta.dx), sprite.offset.x),
          saturating_add(trunc_sat(sprite.pos.y + delta.shake_y + delta.dy), sprite.offset.y)};
}

PixelRect drawn_bounds(const Sprite& sprite) {
  const Vec2i origin = drawn_origin(sprite);
  // An origin of (20, 30) and a 100x40 source give right 120 and bottom 70; near the limit of i32
  // the far edge stops there instead of turning negative.
  return {origin.x, origin.y, saturating_add(origin.x, saturate<i32>(sprite.src_rect.width())),
          saturating_add(origin.y, saturate<i32>(sprite.src_rect.height()))};
}

std::optional<BaseBar> find_base_bar(const ButtonState& state, const SpriteStore& sprites) {
  const auto closed = find_window_button(state, "main_btn_base0");
  const auto open = closed ? find_window_button(state, "main_btn_base1") : std::nullopt;
  // A result means that both buttons exist and that the open one has a sprite, which callers rely
  // on. The closed one's sprite is not checked.
  const Sprite* sprite = open ? find_sprite(sprites, *open) : nullptr;
  if (!sprite) return std::nullopt;
  return BaseBar{*closed, *open, drawn_origin(*sprite).x};
}

std::optional<ButtonKey> hit_test_buttons(const ButtonState& state, const SpriteStore& sprites,
                                          const CoreAssets& assets, Vec2i point, i32 group,
                                          bool respect_lock) {
  if (point.x < 0 || point.y < 0) return std::nullopt;
  // A mask of 0 switches the pixel test off for touch style, so transparent parts of the rectangle
  // count too.
  const u32 pixel_test = is_touch_style(state, assets) ? 0 : button_flag::kPixelTest;

  std::optional<ButtonKey> hit;
  std::optional<std::pair<i32, u64>> top;
  for_each_matching(state, {group, kAnyButton}, [&](ButtonKey key, const Button& button) {
    if (!button.visible || (respect_lock && button.locked)) return;
    if (!sprite_contains_point(sprites, button.handle, point.x, point.y,
                               button.entry_flag & pixel_test)) {
      return;
    }
    // Priority decides first, then the serial: (-4962, 3) beats (-4963, 9), and (-4963, 9) beats
    // (-4963, 7). An empty `top` is less than any pair, so the first button under the point is
    // always taken.
    const std::pair height{find_sprite(sprites, button.handle)->priority_base, button.serial};
    if (height < top) return;
    top = height;
    // A disabled button clears the hit but stays in `top`, so lower buttons visited later cannot
    // get through. Hidden buttons, and locked ones when locks are respected, returned earlier and
    // block nothing.
    hit = button.enabled ? std::optional(key) : std::nullopt;
  });
  return hit;
}

void trace_buttons_frame(const ButtonState& state, const SpriteStore& sprites,
                         const CoreAssets& assets, u64 frame_number, Vec2i cursor) {
  if (state.buttons.empty() || !log::enabled(log::Level::Debug, log::kRuntime)) return;
  // One test across all groups, whereas the input pass tests group by group and can have a hit in
  // several.
  const auto hit = hit_test_buttons(state, sprites, assets, cursor, kAnyButton, true);
  TOVA_TRACE("[trace-buttons] frame={} mouse=({},{}) hovered={} count={}", frame_number, cursor.x,
             cursor.y,
             debug_text(hit ? std::optional(std::pair(hit->group, hit->index)) : std::nullopt),
             state.buttons.size());
  for (const auto& [key, button] : state.buttons) {
    trace_button(key, button, find_sprite(sprites, button.handle), hit == key);
  }
}

}  // namespace tova
