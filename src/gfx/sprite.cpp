/*
 * Keeps surface revisions and folds a sprite's action offsets into its pose, for copying and for
 * ordering.
 */
#include "gfx/sprite.h"

#include "base/arithmetic.h"

namespace tova {

void SpriteSurface::mark_edited() {
  edited = true;
  // The revision stops at its maximum, so it never falls back to an earlier value.
  revision = saturating_add<u64>(revision, 1);
}

std::span<u8> SpriteSurface::edit() {
  mark_edited();
  return pixels.edit();
}

SpritePose flattened_pose(const Sprite& sprite) {
  SpritePose pose = sprite;
  const ActionDelta& delta = sprite.delta;
  if (delta == ActionDelta{}) return pose;
  pose.pos =
      pose.pos + Vec3f{delta.shake_x, delta.shake_y, 0} + Vec3f{delta.dx, delta.dy, delta.dz};
  pose.rotation = pose.rotation + Vec3f{delta.rot_x, delta.rot_y, delta.rot_z};
  pose.scale += delta.scale;
  if (pose.second_scale) *pose.second_scale += delta.scale;
  pose.set_alpha(saturate<u8>(pose.alpha() + delta.alpha));
  return pose;
}

Sprite clone_sprite(const Sprite& sprite) {
  Sprite copy = sprite;
  // The offsets go into the pose and are then cleared; left in place, they would count twice in
  // the copy.
  static_cast<SpritePose&>(copy) = flattened_pose(sprite);
  copy.delta = {};
  return copy;
}

SpriteState clone_sprite_state(const Sprite& sprite) { return clone_sprite(sprite); }

i32 draw_priority(const Sprite& sprite) {
  // Truncation follows the sum: base 100, depth 2.7 and offset 0.5 give 103.
  return wrapping_add(sprite.priority_base, trunc_or_min(sprite.pos.z + sprite.delta.dz));
}

}  // namespace tova
