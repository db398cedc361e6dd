/*
 * Turns a slot's native position, its running deltas and the aspect fitting into the position that
 * its sprite holds. A commit adds the deltas' current share to the native position, rescales the
 * sum to the sprite's space and fits it to the aspect area. The per-frame pass moves ended deltas
 * into the native position and commits the slots it touched. Adoption goes the other way, from the
 * sprite back to the native position.
 */
#include "stage/slot_position.h"

#include "base/log.h"
#include "gfx/sprite_ops.h"
#include "stage/coordinates.h"

namespace tova {
namespace {

// Depth is kept, and a position for which aspect_convert gives no result stays as it was.
Vec3f fit_to_aspect(const StageContext& context, Vec3f pos, u32 type) {
  if (!context.aspect_content) return pos;
  const auto moved = aspect_convert({pos.x, pos.y}, type, *context.aspect_content, context.screen);
  return moved ? Vec3f{moved->x, moved->y, pos.z} : pos;
}

Vec3f running_offset(const SpriteSlot& record, u32 now_ms) {
  Vec3f offset;
  for (const TimedDelta<Vec3f>& delta : record.active_position_deltas) {
    if (delta.handle != record.sprite) continue;
    // A delta contributes its share so far: 100 units over 400 ms, begun at 1000, give 25 at 1100.
    // An ended delta that is still listed gives its full amount.
    const float p = delta.progress(now_ms);
    offset = offset + Vec3f{delta.amount.x * p, delta.amount.y * p, delta.amount.z * p};
  }
  return offset;
}

}  // namespace

PixelSize sprite_space(const SpriteSlot& record, PixelSize screen) {
  return record.native && record.native->project_native_draw ? kNativeSpace : screen;
}

void sprite_native_commit(const StageContext& context, i32 slot) {
  const SpriteSlot* record = context.stage.slots.find(slot);
  if (!record || !record->native || !record->sprite) return;
  const SlotNative& native = *record->native;
  const SpriteHandle handle = *record->sprite;
  const Vec3f offset = running_offset(*record, context.now_ms);
  // The offset is in native units, so it must be added before the rescaling.
  const Vec3f from = native.pos + offset;
  const Vec3f pos =
      fit_to_aspect(context, rescale(from, kNativeSpace, sprite_space(*record, context.screen)),
                    record->aspect_type);
  const float scale = scale_from_percent(native.raw_scale);

  set_pos(context.sprites, handle, pos);
  set_sprite_scale(context.sprites, handle, scale);
  std::optional<Vec2f> projection;
  if (native.project_native_draw) projection = scale_factors(kNativeSpace, context.screen);
  set_sprite_media_link(context.sprites, handle, projection);
  TOVA_TRACE(
      "[trace-sprite-native] commit slot={} handle={} native=({:.1f},{:.1f},{:.1f}) "
      "temp=({:.1f},{:.1f},{:.1f}) raw_scale={} aspect={} project_native_draw={} "
      "submitted=({:.1f},{:.1f},{:.1f}) scale={:.3f}",
      slot, handle, from.x, from.y, from.z, offset.x, offset.y, offset.z, native.raw_scale,
      record->aspect_type, native.project_native_draw, pos.x, pos.y, pos.z, scale);
}

void adopt_sprite_position(const StageContext& context, i32 slot) {
  const Sprite* sprite = context.slot_sprite(slot);
  if (!sprite) return;
  SpriteSlot* record = context.stage.slots.find(slot);
  if (!record || !record->native) return;
  record->native->pos = rescale(sprite->pos, sprite_space(*record, context.screen), kNativeSpace);
}

void sprite_aspect_convert_pos(const StageContext& context, i32 slot) {
  const Sprite* sprite = context.slot_sprite(slot);
  if (!sprite) return;
  const SpriteSlot* record = context.stage.slots.find(slot);
  const u32 type = record ? record->aspect_type : 0;
  set_pos(context.sprites, sprite->handle, fit_to_aspect(context, sprite->pos, type));
}

void commit_position_deltas(const StageContext& context) {
  for (auto& [slot, record] : context.stage.slots) {
    bool changed = false;
    // The list is emptied first and only running deltas are put back, so an ended one is dropped
    // in this pass, whichever sprite it belongs to.
    for (const TimedDelta<Vec3f>& delta : std::exchange(record.active_position_deltas, {})) {
      const bool counts = delta.handle == record.sprite;
      changed = changed || counts;
      if (delta.is_running(context.now_ms)) {
        record.active_position_deltas.push_back(delta);
      } else if (counts && record.native) {
        // From here on the full amount is part of the native position. As the delta has left the
        // list, the commit below does not count it twice and the sprite does not jump.
        record.native->pos = record.native->pos + delta.amount;
        TOVA_TRACE(
            "[trace-action] action_position_commit slot={} handle={} "
            "native_delta=({:.1f},{:.1f},{:.1f}) duration_ms={}",
            slot, delta.handle, delta.amount.x, delta.amount.y, delta.amount.z, delta.duration_ms);
      }
    }
    if (changed) sprite_native_commit(context, slot);
  }
}

}  // namespace tova
