/*
 * Keeps two kinds of change to a sprite apart: `delta`, which each commit rewrites from the
 * pending and running offsets, and the pose itself, which changes only when offsets are baked or a
 * saved state is restored. `touched` remembers which sprites carry a delta, so that the next
 * commit can take it away.
 */
#include "stage/action_commit.h"

#include "gfx/sprite_ops.h"
#include "stage/action_offsets.h"
#include "stage/slot_position.h"

namespace tova {
namespace {

// The offsets in the units of the sprite's own position.
ActionDelta in_sprite_units(const ActionContext& context, const Sprite& sprite, ActionDelta delta) {
  // With a screen factor of 2 and a projection of 4, a dx of 10 becomes 5. Depth, rotation, scale
  // and alpha have no such units and pass through.
  const Vec2f to_screen = scale_factors(context.action_space(), context.screen);
  const Vec2f projection = sprite.native_projection.value_or(Vec2f{1, 1});
  const Vec2f factor{to_screen.x / projection.x, to_screen.y / projection.y};
  delta.shake_x *= factor.x;
  delta.shake_y *= factor.y;
  delta.dx *= factor.x;
  delta.dy *= factor.y;
  return delta;
}

void adopt_position_of(const StageContext& context, SpriteHandle handle) {
  for (const auto& [slot, record] : context.stage.slots) {
    if (record.sprite == handle) adopt_sprite_position(context, slot);
  }
}

void restore_sprite(SpriteStore& sprites, Sprite& sprite, SpriteState state, bool keep_y) {
  // The size of the texture that the sprite has now must outlive the saved one.
  state.tex_size = sprite.tex_size;
  if (keep_y) state.pos.y = sprite.pos.y;
  sprite.delta = {};
  apply_sprite_state(sprites, sprite.handle, std::move(state));
}

}  // namespace

void action_commit_step(const ActionContext& context) {
  ActionState& actions = context.actions();
  // Old deltas go first, or a sprite that no action moves any more would stay displaced.
  for (const SpriteHandle handle : std::exchange(actions.touched, {})) {
    if (Sprite* sprite = find_sprite(context.sprites, handle)) sprite->delta = {};
  }
  // Summed in a copy, so that running offsets do not leak into the pending ones. The sums are
  // assigned and not added to the sprite, so a second commit changes nothing.
  DeltaMap sums = actions.pending;
  for (const auto& [handle, delta] : actions.last_frame) add_delta(sums[handle], delta);
  for (const auto& [handle, sum] : sums) {
    Sprite* sprite = find_sprite(context.sprites, handle);
    if (!sprite) continue;
    sprite->delta = in_sprite_units(context, *sprite, sum);
    actions.touched.insert(handle);
  }
}

void bake_pending_offsets(const ActionContext& context) {
  for (const auto& [handle, offset] : std::exchange(context.actions().pending, {})) {
    Sprite* sprite = find_sprite(context.sprites, handle);
    if (!sprite) continue;
    const Vec3f old_pos = sprite->pos;
    // The delta is replaced by the pending offset alone, so that no running offset is baked into
    // the pose with it.
    sprite->delta = in_sprite_units(context, *sprite, offset);
    static_cast<SpritePose&>(*sprite) = flattened_pose(*sprite);
    sprite->delta = {};
    // The baked offset may have changed what the sprite is sorted by, and its slot must learn the
    // new position too.
    rekey_render_node(context.sprites, *sprite);
    if (sprite->pos != old_pos) adopt_position_of(context, handle);
  }
}

void apply_restored_sprite_states(const ActionContext& context, bool name_keeps_y) {
  using Kind = SpriteTarget::Kind;
  ActionState& actions = context.actions();
  std::map<SpriteHandle, SpriteHandle> remap;
  for (ActionTargetRecord& record : std::exchange(actions.restore_queue, {})) {
    const Kind kind = record.target.kind;
    const auto handle = context.find_target(record.target);
    if (Sprite* sprite = handle ? find_sprite(context.sprites, *handle) : nullptr) {
      remap[record.id] = *handle;
      restore_sprite(context.sprites, *sprite, std::move(record.state),
                     name_keeps_y && kind == Kind::MessageName);
    } else if (kind != Kind::Slot && kind != Kind::Button) {
      // The queue was emptied by the exchange, so this adds to a new one for a later call. Slots
      // and buttons that are not found are given up.
      actions.restore_queue.push_back(std::move(record));
    }
  }
  // Waiting records have no entry in `remap` yet, so unknown handles must be kept.
  collect_action_entries(actions, remap, /*drop_unknown=*/false);
}

}  // namespace tova
