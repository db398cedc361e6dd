/*
 * Moves child sprites along with their parents. Measuring stores a child's differences from its
 * parent as a link; an update flattens the parent's pose, adds the link to it and writes the
 * result into the child's sprite. Refreshing one parent's source lanes first settles their
 * transitions and commits their native placement, then applies the links, which therefore have the
 * last word on position and scale.
 */
#include "stage/sprite_links.h"

#include "gfx/sprite_ops.h"
#include "stage/slot_clearing.h"
#include "stage/slot_position.h"

namespace tova {
namespace {

constexpr u32 kParentSlotLimit = 64;

// Where red, green, blue and alpha lie in a sprite's colour.
constexpr std::array<u32, 4> kChannelShifts{16, 8, 0, 24};

u8 channel(u32 color, size_t index) { return static_cast<u8>(color >> kChannelShifts[index]); }

float vertical_scale(const SpritePose& pose) { return pose.second_scale.value_or(pose.scale); }

// One axis of the child's position. Both sprites scale about their own centres, so the distance
// between the centres has to be scaled by hand.
float follow_axis(float parent_pos, u32 parent_cell, float scale, u32 child_cell, i32 offset,
                  float child_action_offset) {
  // The unsigned difference wraps when the child is the larger one, and the cast turns it
  // negative: cells of 100 and 200 give -50.
  const i32 centers = static_cast<i32>(parent_cell / 2 - child_cell / 2);
  const i32 gap = wrapping_sub(wrapping_sub(centers, offset), trunc_sat(child_action_offset));
  // With cells of 200 and 100, offset 10, scale 2, the parent at 300 and no action, centers is 50,
  // gap is 40 and shift is 40 - 80 = -40, so the child goes to 270.
  const i32 shift = wrapping_sub(gap, trunc_sat(static_cast<float>(gap) * scale));
  return static_cast<float>(wrapping_add(wrapping_add(trunc_sat(parent_pos), offset), shift));
}

u32 shifted_color(u32 color, const std::array<i16, 4>& deltas) {
  u32 shifted = 0;
  for (size_t i = 0; i < deltas.size(); ++i) {
    shifted |= u32{saturate<u8>(channel(color, i) + deltas[i])} << kChannelShifts[i];
  }
  return shifted;
}

void follow_parent(SpriteStore& sprites, const Sprite& parent, Sprite& child,
                   const ChildLink& link) {
  const SpritePose pose = flattened_pose(parent);
  const Vec2f scale{pose.scale, vertical_scale(pose)};
  const float x = follow_axis(pose.pos.x, parent.cell_size.width, scale.x, child.cell_size.width,
                              link.offset.x, child.delta.dx);
  const float y = follow_axis(pose.pos.y, parent.cell_size.height, scale.y, child.cell_size.height,
                              link.offset.y, child.delta.dy);
  set_pos(sprites, child.handle, {x, y, pose.pos.z});
  if (sprites.profile != 0) {
    set_sprite_scale_pair(sprites, child.handle, link.scale_delta.x + scale.x,
                          link.scale_delta.y + scale.y);
  } else {
    set_sprite_scale(sprites, child.handle, link.scale_delta.x + scale.x);
  }
  child.color = shifted_color(pose.color, link.color_delta);
  child.rotation = pose.rotation + link.rotation_delta;
  child.native_projection = parent.native_projection;
}

}  // namespace

ChildLink measure_child_link(const Sprite& parent, const Sprite& child, Vec2i offset) {
  ChildLink link;
  link.offset = offset;
  // The child's scale counts as relative to the parent's: 1.5 under a parent of 2 stores 3 - 2 =
  // 1, and following adds the 2 back to give 3.
  link.scale_delta = {child.scale * parent.scale - parent.scale,
                      vertical_scale(child) * vertical_scale(parent) - vertical_scale(parent)};
  for (size_t i = 0; i < link.color_delta.size(); ++i) {
    // Measured from 255 and not from the parent's colour, so under a white, opaque parent the
    // child keeps its own colour.
    link.color_delta[i] = static_cast<i16>(channel(child.color, i) - 255);
  }
  link.rotation_delta = {child.rotation.x - parent.rotation.x, child.rotation.y - parent.rotation.y,
                         child.rotation.z - parent.rotation.z};
  return link;
}

void update_sprite_links(const StageContext& context) {
  for (const auto& [key, child_slot] : context.stage.links.target_render_sources) {
    // The cast makes a negative slot huge, so one test keeps parents to 0 to 63.
    if (static_cast<u32>(key.parent_slot) >= kParentSlotLimit) continue;
    const Sprite* parent = context.slot_sprite(key.parent_slot);
    Sprite* child = context.slot_sprite(child_slot);
    const SpriteSlot* record = context.stage.slots.find(child_slot);
    if (!parent || !child || !record) continue;
    follow_parent(context.sprites, *parent, *child, record->link.value_or(ChildLink{}));
  }
}

void refresh_target_render_lanes(const StageContext& context, i32 parent_slot) {
  for (const auto& [key, lane] : context.stage.links.target_render_lanes) {
    // The mask ignores the high bits, such as kLinked, but a lane that also has kTarget fails.
    const bool is_source = (lane.flags & 0xFFFF) == (RenderLane::kInUse | RenderLane::kSource);
    SpriteSlot* record = context.stage.slots.find(lane.slot);
    if (key.parent_slot != parent_slot || !is_source || !record) continue;
    settle_slot_transition(context.sprites, *record);
    sprite_native_commit(context, lane.slot);
  }
  update_sprite_links(context);
}

}  // namespace tova
