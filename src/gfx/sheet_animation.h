// Steps a sprite through the cells of its sheet at a fixed interval, for ever.
#pragma once

#include <optional>

#include "gfx/sprite.h"

namespace tova {

struct SpriteStore;

enum class SheetAxis : u8 { X = 1, Y = 2 };

struct SheetAnimation {
  SpriteHandle sprite;
  u32 interval_ms = 100;
  SheetAxis axis = SheetAxis::X;
  u32 last_step_ms = 0;
  u16 cell = 0;
  u16 cell_count = 0;  // measured by the first step
  bool started = false;
  bool running = true;
  bool wrapped = false;

  bool operator==(const SheetAnimation&) const = default;
};

// The axis along which the sprite has two cells or more; nothing for a single frame.
std::optional<SheetAxis> sheet_axis(const Sprite& sprite);

void animation_set_cell(SheetAnimation& animation, SpriteStore& store, u32 now_ms);

}  // namespace tova
