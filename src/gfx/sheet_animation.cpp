/*
 * Measures how many cells a sprite's sheet holds along one axis, then steps the sprite through
 * them by the clock. The first call of the stepping function only counts the cells and starts the
 * timer; later ones move at most one cell. All progress is kept in the animation record.
 */
#include "gfx/sheet_animation.h"

#include "base/log.h"
#include "gfx/sprite_ops.h"

namespace tova {
namespace {

u32 cells_along(SheetAxis axis, PixelSize sheet, PixelSize cell) {
  const bool vertical = axis == SheetAxis::Y;
  const u32 length = vertical ? cell.height : cell.width;
  return length == 0 ? 0 : (vertical ? sheet.height : sheet.width) / length;
}

void start(SheetAnimation& animation, const Sprite* sprite) {
  animation.cell_count = static_cast<u16>(
      sprite ? cells_along(animation.axis, sprite->tex_size, sprite->cell_size) : 0);
  animation.cell = 0;
  animation.wrapped = false;
  animation.started = true;
}

void show_next_cell(SheetAnimation& animation, SpriteStore& store) {
  // With 4 cells, the step after cell 3 goes back to 0 and sets the flag, which stays set.
  if (++animation.cell == animation.cell_count) {
    animation.cell = 0;
    animation.wrapped = true;
  }
  const Vec2i cell =
      animation.axis == SheetAxis::Y ? Vec2i{0, animation.cell} : Vec2i{animation.cell, 0};
  if (!select_sprite_cell(store, animation.sprite, cell.x, cell.y)) {
    TOVA_WARN("qel_vm::animation", "QelAnimation step_once: QelAnimation sprite {} does not exist",
              animation.sprite);
  }
}

}  // namespace

std::optional<SheetAxis> sheet_axis(const Sprite& sprite) {
  for (const SheetAxis axis : {SheetAxis::X, SheetAxis::Y}) {
    if (cells_along(axis, sprite.tex_size, sprite.cell_size.at_least_one()) >= 2) return axis;
  }
  return std::nullopt;
}

void animation_set_cell(SheetAnimation& animation, SpriteStore& store, u32 now_ms) {
  if (!animation.started) {
    start(animation, find_sprite(store, animation.sprite));
  } else if (animation.running && now_ms - animation.last_step_ms >= animation.interval_ms) {
    show_next_cell(animation, store);
  } else {
    return;
  }
  // The interval restarts from now, so lost time is not made up: 250 ms late at an interval of 100
  // is still one cell.
  animation.last_step_ms = now_ms;
}

}  // namespace tova
