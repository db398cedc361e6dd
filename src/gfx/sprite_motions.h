// Linear tweens of a sprite's position, scale and alpha. A duration of 0 acts at once.
#pragma once

#include <optional>

#include "gfx/sprite.h"

namespace tova {

struct SpriteStore;

template <typename Value>
struct Tween {
  Value start{};
  Value target{};
  u32 duration_ms = 0;
  u32 elapsed_ms = 0;
};

// Lives as long as one of its tweens runs.
struct SpriteMotion {
  bool is_idle() const { return !pos_tween && !scale_tween && !alpha_tween; }

  std::optional<Tween<Vec3f>> pos_tween;
  std::optional<Tween<float>> scale_tween;
  std::optional<Tween<u8>> alpha_tween;
};

bool move_sprite_over_time(SpriteStore& store, SpriteHandle handle, Vec3f by, u32 duration_ms);
bool scale_sprite_over_time(SpriteStore& store, SpriteHandle handle, float target, u32 duration_ms);
bool fade_sprite_alpha(SpriteStore& store, SpriteHandle handle, u8 target, u32 duration_ms);

void advance_sprite_motions(SpriteStore& store, u32 frame_ms);

}  // namespace tova
