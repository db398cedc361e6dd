/*
 * Moves slider knobs along one axis, from a percentage or from the cursor, and records how far
 * each has gone. The tracked pair looks for a neighbouring sprite to measure from, keeps the
 * result in `slider_offset` and writes the sprite's position itself. The variant pair keeps it in
 * `sprite_offset` and leaves the moving to `place_button`. A slide begun with the button held
 * stays in `sliding_groups` until the release marks its group's record as ended.
 */
#include "ui/buttons/button_slider.h"

#include "base/arithmetic.h"
#include "ui/buttons/button_geometry.h"
#include "ui/buttons/button_ops.h"

namespace tova {
namespace {

// The coordinate of a point on the slider's axis.
auto& along(const Slider& slider, auto& point) { return slider.vertical ? point.y : point.x; }

// The knob's drawn origin less its stored offset is where the track should lie: a knob drawn at x
// 130 with offset 30 expects 100. The neighbour drawn closest to that point wins, and on a tie the
// one tried first.
std::optional<Vec2i> find_slider_track(const ButtonState& state, const SpriteStore& sprites,
                                       const Slider& slider) {
  const Sprite* knob = button_sprite(state, sprites, slider.knob);
  if (!knob) return std::nullopt;
  Vec2i expected = drawn_origin(*knob);
  along(slider, expected) =
      wrapping_sub(along(slider, expected), state.buttons.at(slider.knob).slider_offset);
  // Widened before `abs`, which could not negate the lowest i32.
  const auto distance = [&](Vec2i origin) {
    return std::abs(i64{wrapping_sub(origin.x, expected.x)}) +
           std::abs(i64{wrapping_sub(origin.y, expected.y)});
  };

  std::optional<Vec2i> nearest;
  for (const i32 back : {20, 10, 2, 1}) {
    // Keeps the neighbour's index from going below zero.
    if (slider.knob.index < back) continue;
    const Sprite* track =
        button_sprite(state, sprites, {slider.knob.group, slider.knob.index - back});
    if (!track) continue;
    const Vec2i origin = drawn_origin(*track);
    if (!nearest || distance(origin) < distance(*nearest)) nearest = origin;
  }
  return nearest;
}

// The offset is recorded even when the knob's sprite has gone.
void put_on_track(SpriteStore& sprites, const Slider& slider, Button& knob, Vec2i track,
                  i32 offset) {
  knob.slider_offset = offset;
  if (Sprite* sprite = find_sprite(sprites, knob.handle)) {
    along(slider, sprite->pos) = static_cast<float>(wrapping_add(along(slider, track), offset));
  }
}

i32 within_travel(i64 offset, i32 travel) {
  return offset <= 0 ? 0 : static_cast<i32>(std::min<i64>(offset, travel));
}

// To the nearest whole percent of the travel.
i32 snapped(i32 offset, i32 travel) {
  // Below 100 pixels a percent is less than a pixel, so there is nothing to snap to; this also
  // keeps a travel of 0 out of the division. With travel 250, offset 33 becomes 13 percent and
  // then 32 pixels.
  if (travel < 100) return offset;
  const i64 percent = (i64{100} * offset + travel / 2) / travel;
  return static_cast<i32>(percent * travel / 100);
}

}  // namespace

void begin_slide(ButtonState& state, HoldBudget& budget, i32 group, const InputState& input) {
  ButtonGroup* const record = budget.entry(state.button_groups, group, "btn_slider_begin");
  if (!record) return;
  const bool held = input.is_on(key_bit::kMouseLeft) && !input.pulled(key_bit::kMouseLeft);
  // A slide that starts as ended is not added to the set, so it waits for no release.
  record->slide_ended = !held;
  if (held) state.sliding_groups.insert(group);
}

void end_released_slides(ButtonState& state, const InputState& input) {
  if (!input.pulled(key_bit::kMouseLeft)) return;
  // The exchange empties the set, so a slide is ended once; a group whose record has gone is
  // simply dropped.
  for (const i32 group : std::exchange(state.sliding_groups, {})) {
    if (ButtonGroup* record = find_in(state.button_groups, group)) record->slide_ended = true;
  }
}

i32 set_tracked_slider(ButtonState& state, SpriteStore& sprites, Slider slider, i32 percent) {
  const i32 offset = within_travel(i64{slider.travel} * percent / 100, slider.travel);
  // Looked up before the loop, because the search needs the old offset that matches where the knob
  // is still drawn. Without a track, the offset counts from 0.
  const Vec2i track = find_slider_track(state, sprites, slider).value_or(Vec2i{});
  for_each_matching(state, slider.knob, [&](ButtonKey, Button& knob) {
    put_on_track(sprites, slider, knob, track, offset);
  });
  return offset;
}

i32 drag_tracked_slider(ButtonState& state, SpriteStore& sprites, Slider slider, Vec2i cursor,
                        bool snap) {
  Button* knob = find_in(state.buttons, slider.knob);
  if (!knob) return 0;
  const Sprite* sprite = find_sprite(sprites, knob->handle);
  if (!sprite || cursor.x < 0 || cursor.y < 0) return knob->slider_offset;

  // Without a track, the knob's present origin stands in for it.
  const Vec2i track = find_slider_track(state, sprites, slider).value_or(drawn_origin(*sprite));
  const i32 extent =
      saturate<i32>(slider.vertical ? sprite->src_rect.height() : sprite->src_rect.width());
  // Half the knob is taken off so that its middle sits under the cursor: cursor 180, track 100 and
  // extent 20 give 70.
  const i32 offset =
      within_travel(i64{along(slider, cursor)} - along(slider, track) - extent / 2, slider.travel);
  put_on_track(sprites, slider, *knob, track, snap ? snapped(offset, slider.travel) : offset);
  return knob->slider_offset;
}

void slider_set_variant(ButtonState& state, SpriteStore& sprites, Slider slider, i32 percent) {
  Button* knob = find_in(state.buttons, slider.knob);
  if (!knob) return;
  along(slider, knob->sprite_offset) = wrapping_mul(percent, slider.travel) / 100;
  place_button(sprites, *knob);
}

std::optional<i32> slider_get_variant(ButtonState& state, SpriteStore& sprites, Slider slider,
                                      Vec2i cursor, bool snap) {
  Button* knob = find_in(state.buttons, slider.knob);
  if (!knob) return std::nullopt;
  i32& stored = along(slider, knob->sprite_offset);
  // A cursor coordinate of -1 on the slider's axis only reads the offset back and moves nothing.
  if (along(slider, cursor) == -1) return stored;
  const Sprite* sprite = find_sprite(sprites, knob->handle);
  if (!sprite) return std::nullopt;

  const u32 extent = slider.vertical ? sprite->cell_size.height : sprite->cell_size.width;
  const i32 offset = within_travel(
      i64{along(slider, cursor)} - along(slider, knob->pos) - extent / 2, slider.travel);
  // With travel 200, a vertical knob at 51 stores 52 but returns 51; a later read with -1 gives
  // 52.
  stored = snap && slider.vertical ? snapped(offset, slider.travel) : offset;
  place_button(sprites, *knob);
  return offset;
}

}  // namespace tova
