/*
 * Recomputes the place of each attached button from its parent's current pose, then gives its
 * sprite the parent's scale, rotation and projection. The links are taken in key order, so in a
 * chain a parent with the lower index has moved before its child is placed.
 */
#include "ui/buttons/child_buttons.h"

#include "base/arithmetic.h"
#include "gfx/sprite_ops.h"

namespace tova {
namespace {

// One axis of a child's position. Both sprites scale about their own centres, so the distance
// between the centres has to be scaled by hand.
i32 follow_axis(float parent_pos, u32 parent_cell, float scale, u32 child_cell, i32 offset,
                float child_shake) {
  // The unsigned difference may wrap, and the cast makes it negative again: cells of 100 and 200
  // give -50.
  const i32 centers = static_cast<i32>(parent_cell / 2 - child_cell / 2);
  const i32 gap = wrapping_sub(wrapping_sub(centers, offset), trunc_or_min(child_shake));
  // With the parent at 200, cells of 100 and 40, no offset or shake and scale 0.5, the gap is 30
  // and the result 200 + 30 - 15 = 215. At scale 1 the gap cancels out.
  return wrapping_sub(wrapping_add(trunc_or_min(parent_pos), gap),
                      trunc_or_min(static_cast<float>(gap) * scale));
}

void follow_parent(SpriteStore& sprites, const Sprite& parent, Sprite& sprite, Button& child) {
  const SpritePose pose = flattened_pose(parent);
  const Vec2f scale{pose.scale, pose.second_scale.value_or(pose.scale)};
  const Vec2i offset = child.sprite_offset;
  child.pos = {follow_axis(pose.pos.x, parent.cell_size.width, scale.x, sprite.cell_size.width,
                           offset.x, sprite.delta.shake_x),
               follow_axis(pose.pos.y, parent.cell_size.height, scale.y, sprite.cell_size.height,
                           offset.y, sprite.delta.shake_y)};
  // `pos` is kept without the sprite's offset, which is added only for the sprite.
  set_pos_cancel_motion(sprites, child.handle, wrapping_add(child.pos.x, offset.x),
                        wrapping_add(child.pos.y, offset.y), trunc_sat(pose.pos.z));
  set_sprite_scale_pair(sprites, child.handle, scale.x, scale.y);
  sprite.rotation = pose.rotation;
  sprite.native_projection = parent.native_projection;
}

}  // namespace

void update_child_buttons(ButtonState& state, SpriteStore& sprites) {
  for (const auto& [key, parent_index] : state.button_attachments) {
    Button* child = find_in(state.buttons, key);
    const Button* parent = find_in(state.buttons, ButtonKey{key.group, parent_index});
    // A link may outlast either button; it is then passed over and kept.
    if (!child || !parent) continue;
    Sprite* child_sprite = find_sprite(sprites, child->handle);
    const Sprite* parent_sprite = find_sprite(sprites, parent->handle);
    if (!child_sprite || !parent_sprite) continue;
    follow_parent(sprites, *parent_sprite, *child_sprite, *child);
  }
}

}  // namespace tova
