/*
 * Turns one poll of mouse and keyboard into the option that is pointed at or chosen. Both devices
 * end in a single probe point, which is tested against each enabled option's rectangle, and the
 * sprites are recoloured on the way. The result is 0 for no option, a number from 1 up, with
 * `kChosen` added on a choice, or empty when a key has just moved the cursor.
 */
#include "ui/select/select_poll.h"

#include "base/arithmetic.h"
#include "gfx/sprite_ops.h"

namespace tova {
namespace {

bool move_keyboard_cursor(SelectState& state, const InputState& input) {
  if (state.items.empty() || !input.pushed(key_bit::kUp | key_bit::kDown)) return false;
  // Up wins if both keys are pushed. The ends do not wrap: with three options, down from index 2
  // stays there. Disabled options are not skipped.
  const i32 moved = saturating_add(state.keyboard_cursor, input.pushed(key_bit::kUp) ? -1 : 1);
  state.keyboard_cursor = std::clamp(moved, 0, saturate<i32>(state.items.size() - 1));
  state.keyboard_mode = true;
  return true;
}

// The keyboard points at the middle of its option, as a mouse would.
Vec2i probe_point(const SelectState& state, const InputState& input) {
  const auto index = static_cast<size_t>(state.keyboard_cursor);
  // The cursor's -1 becomes a huge index in `size_t`, so it too falls back to the mouse.
  if (!state.keyboard_mode || index >= state.items.size()) return input.cursor();
  const PixelRect& rect = state.items[index].rect;
  return {static_cast<i32>((i64{rect.left} + rect.right) / 2),
          static_cast<i32>((i64{rect.top} + rect.bottom) / 2)};
}

void show_option(const SelectState& state, SpriteStore& sprites, const SelectItem& item,
                 bool hovered) {
  for (const auto& handle : {item.background_sprite, item.text_sprite}) {
    Sprite* sprite = handle ? find_sprite(sprites, *handle) : nullptr;
    if (sprite) sprite->color = hovered ? state.hover_color : state.normal_color;
  }
  if (item.background_sprite) {
    // A base row of 2 gives 2, or 3 under the pointer; a locked menu uses 0 and 1 instead.
    const i32 row = wrapping_add(state.locked ? 0 : item.base_row, hovered ? 1 : 0);
    select_sprite_cell(sprites, *item.background_sprite, 0, row);
  }
}

}  // namespace

std::optional<u32> poll_select(SelectState& state, SpriteStore& sprites, const InputState& input,
                               bool release_mode) {
  // Done before the keys are read, so that a key pushed in the same poll as a mouse movement still
  // takes over.
  if (state.last_cursor != input.cursor()) state.keyboard_mode = false;
  state.last_cursor = input.cursor();
  if (move_keyboard_cursor(state, input)) return std::nullopt;

  // Of options that overlap, the last is reported and the first is chosen.
  const Vec2i probe = probe_point(state, input);
  u32 first = 0;
  u32 last = 0;
  for (u32 number = 1; number <= state.items.size(); ++number) {
    const SelectItem& item = state.items[number - 1];
    // Disabled options keep the look they were built with.
    if (!item.enabled()) continue;
    const bool hovered = item.rect.contains(probe);
    show_option(state, sprites, item, hovered);
    if (hovered) last = number;
    // `first` copies `last` until a hit makes it nonzero. If options 2 and 3 overlap, it stays 2
    // while `last` becomes 3.
    if (first == 0) first = last;
  }
  const bool chosen = first != 0 && input.triggered(key_bit::kAdvance, release_mode);
  return chosen ? first | SelectState::kChosen : last;
}

}  // namespace tova
