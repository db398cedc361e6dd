/*
 * Starts tweens on sprites and steps them by frame time. A starter records the sprite's present
 * value and its goal in the sprite's entry of store.motions, or acts at once through the
 * operations of sprite_ops.h. advance_sprite_motions then applies the running tweens and drops the
 * entries left without one.
 */
#include "gfx/sprite_motions.h"

#include "base/arithmetic.h"
#include "gfx/pixel.h"
#include "gfx/sprite_ops.h"

namespace tova {
namespace {

float between(float start, float target, float progress) {
  return start + (target - start) * progress;
}

// The casts pick the float overload; without them the call would come back to this one forever.
// From 200 to 100 at 0.25 gives 175.
u8 between(u8 start, u8 target, float progress) {
  return round_to_byte(between(static_cast<float>(start), static_cast<float>(target), progress));
}

Vec3f between(Vec3f start, Vec3f target, float progress) {
  return {between(start.x, target.x, progress), between(start.y, target.y, progress),
          between(start.z, target.z, progress)};
}

// Gives the tween's new value, and ends the tween when its time is up.
template <typename Value>
Value advance(std::optional<Tween<Value>>& tween, u32 frame_ms) {
  tween->elapsed_ms = saturating_add(tween->elapsed_ms, frame_ms);
  const float progress =
      static_cast<float>(tween->elapsed_ms) / static_cast<float>(std::max(tween->duration_ms, 1u));
  // Read before the reset below, which destroys both ends. From 10 to 20 over 400 ms, 100 ms in,
  // gives 12.5; a late frame is held at progress 1.
  const Value value = between(tween->start, tween->target, std::min(progress, 1.0f));
  if (tween->elapsed_ms >= tween->duration_ms) tween.reset();
  return value;
}

// Must not use a setter that cancels tweens: that could erase this motion from the map that
// advance_sprite_motions is walking.
void advance_motion(SpriteStore& store, Sprite& sprite, SpriteMotion& motion, u32 frame_ms) {
  if (motion.pos_tween) set_pos(store, sprite.handle, advance(motion.pos_tween, frame_ms));
  if (motion.scale_tween) {
    sprite.scale = advance(motion.scale_tween, frame_ms);
    sprite.second_scale.reset();
  }
  if (motion.alpha_tween) sprite.set_alpha(advance(motion.alpha_tween, frame_ms));
}

}  // namespace

bool move_sprite_over_time(SpriteStore& store, SpriteHandle handle, Vec3f by, u32 duration_ms) {
  const Sprite* sprite = find_sprite(store, handle);
  if (!sprite) return false;
  if (duration_ms == 0) return move_pos(store, handle, by);
  // Replaces a running tween from where the sprite stands: at 50 on the way to 100, a move by 100
  // heads for 150.
  store.motions[handle].pos_tween = Tween<Vec3f>{sprite->pos, sprite->pos + by, duration_ms};
  return true;
}

bool scale_sprite_over_time(SpriteStore& store, SpriteHandle handle, float target,
                            u32 duration_ms) {
  const Sprite* sprite = find_sprite(store, handle);
  if (!sprite) return false;
  if (duration_ms == 0) return set_sprite_scale(store, handle, target);
  store.motions[handle].scale_tween = Tween<float>{sprite->scale, target, duration_ms};
  return true;
}

bool fade_sprite_alpha(SpriteStore& store, SpriteHandle handle, u8 target, u32 duration_ms) {
  const Sprite* sprite = find_sprite(store, handle);
  if (!sprite) return false;
  if (duration_ms == 0) return set_sprite_alpha(store, handle, target);
  store.motions[handle].alpha_tween = Tween<u8>{sprite->alpha(), target, duration_ms};
  return true;
}

void advance_sprite_motions(SpriteStore& store, u32 frame_ms) {
  for (auto& [handle, motion] : store.motions) {
    if (Sprite* sprite = find_sprite(store, handle))
      advance_motion(store, *sprite, motion, frame_ms);
  }
  // Erasing inside the loop would invalidate its iterator.
  std::erase_if(store.motions, [](const auto& entry) { return entry.second.is_idle(); });
}

}  // namespace tova
