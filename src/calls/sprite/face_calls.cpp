// Face parts: standing figures and portraits, placed by an anchor in native coordinates.
#include <cmath>

#include "base/log.h"
#include "calls/call_tables.h"
#include "calls/sprite/sprite_arguments.h"
#include "stage/slot_alpha.h"
#include "stage/slot_clearing.h"
#include "stage/slot_position.h"

namespace tova {
namespace {

// FaceEntry's first member is the sprite slot, so a face id without a stored entry falls back to
// the slot of the same number: id 7 then draws in slot 7.
FaceEntry find_face(const Stage& stage, i32 face_id) {
  return value_in(stage.faces, face_id).value_or(FaceEntry{face_id});
}

// The anchor marks the bottom centre of the visible part, so half its width and its full height
// are taken off. With an anchor that scales to (640, 720) and a visible part of 400 by 600, the
// corner is (440, 120).
Vec2f face_corner(const FaceEntry& face, const DecodedImage& image) {
  // One missing coordinate is enough to drop the whole anchor and use the origin stored with the
  // image.
  if (face.anchor.x == FaceEntry::kNoAnchor || face.anchor.y == FaceEntry::kNoAnchor) {
    return {static_cast<float>(image.origin_x), static_cast<float>(image.origin_y)};
  }
  const Vec3f anchor = to_vec3f(face.anchor.x, face.anchor.y, 0);
  return {kScriptToNative * anchor.x - 0.5f * static_cast<float>(image.visible_width),
          kScriptToNative * anchor.y - static_cast<float>(image.visible_height)};
}

const Sprite& place_face(const StageContext& context, SpriteSlot& record, const FaceEntry& face,
                         SpriteInit init, const DecodedImage& image, Vec2i offset) {
  const i32 slot = face.sprite_slot;
  const i32 lane_depth = saturating_mul(face.priority_lane, kPriorityLaneStep);
  // The slot number is taken off the depth, so within one lane slot 6 ends up with a sum of base
  // and depth one greater than slot 5.
  const i32 depth =
      saturating_sub(saturating_add(context.stage.priority_depth(), lane_depth), slot);
  const Vec2f corner = face_corner(face, image);
  // The anchor was scaled from script to native units in face_corner, but the offset is added as
  // it stands, so dx and dy count as native units already.
  const Vec3f pos = Vec3f{corner.x, corner.y, 0} + to_vec3f(offset.x, offset.y, depth);

  // A sprite is drawn at its base plus its depth, which makes this -depth in all.
  init.priority_base = saturating_mul(depth, -2);
  record.sprite = insert_sprite(context.sprites, std::move(init));
  record.raw_scale = 100;
  record.alpha.base = 255;
  // With project_native_draw set, sp_set_pos_move adds its deltas unscaled too, which keeps later
  // moves in the same units as the offset here.
  record.native = SlotNative{.pos = pos, .project_native_draw = true};
  record.placement = SlotPlacement{.x = trunc_sat(std::round(pos.x)),
                                   .y = trunc_sat(std::round(pos.y)),
                                   .z = depth,
                                   .size = {image.width, image.height},
                                   .origin = {image.origin_x, image.origin_y}};
  // Both helpers get the slot number and not the record, so sprite, alpha, scale and native
  // position have to be filled in first.
  sprite_action_helper(context, slot);
  sprite_native_commit(context, slot);
  return *context.slot_sprite(slot);
}

ExtcallOutcome face_init(CallContext& call, Args<5> args) {
  const auto [face_id, slot, x, y, lane] = args;
  // When there is no entry to write to, the script still gets 1, and later calls use whatever
  // find_face returns for the id.
  FaceEntry* const face = call.world.budget.entry(call.runtime.stage.faces, face_id, "face_init");
  if (!face) return Value{1};
  *face = {slot, {x, y}, lane};
  TOVA_TRACE("[trace-sprite] face_init face_id={} sprite_slot={} center=({},{}) priority_lane={}",
             face_id, slot, x, y, lane);
  return Value{1};
}

ExtcallOutcome face_set(CallContext& call, Args<4> args) {
  const auto [resource, face_id, dx, dy] = args;
  const StageContext context = stage_context(call.world);
  const FaceEntry face = find_face(context.stage, face_id);
  // The old figure goes before the name is even resolved. An empty name therefore works as a
  // clear, and a failed load does not bring the old picture back.
  vacate_slot(context, face.sprite_slot);
  if (static_cast<u32>(resource) == kEmptyString) {
    TOVA_TRACE("[trace-sprite] face_set face_id={} clear sentinel", face_id);
  }
  const auto name = sprite_resource_name(call, resource);
  // A name that cannot be resolved gives 0, an empty one gives 1.
  if (!name || name->empty()) return Value{name.has_value()};

  const std::string subject = fmt::format("face_set face_id={} slot={}", face_id, face.sprite_slot);
  SpriteSlot* record = context.make_slot(face.sprite_slot, "face_set");
  if (!record) return Value{0};
  const auto found = load_call_image(call, subject, *name);
  auto init = found ? prepare_image_sprite(call, subject, found->image, *name) : std::nullopt;
  if (!init) return Value{0};
  const Vec3f native =
      place_face(context, *record, face, std::move(*init), found->image, {dx, dy}).pos;
  // The rescaled position feeds the trace alone; the sprite has been placed by now.
  const Vec3f logical = rescale(native, kNativeSpace, context.screen);
  TOVA_TRACE("[trace-sprite] {} name={} asset={} dxdy=({},{}) native=({},{},{}) logical=({},{},{})",
             subject, *name, found->name, dx, dy, native.x, native.y, native.z, logical.x,
             logical.y, logical.z);
  return Value{1};
}

ExtcallOutcome face_cls(CallContext& call, Args<1> args) {
  const auto [face_id] = args;
  // The entry stays in stage.faces, so the next face_set for this id reuses its slot, anchor and
  // lane.
  const i32 slot = find_face(call.runtime.stage, face_id).sprite_slot;
  vacate_slot(stage_context(call.world), slot);
  TOVA_TRACE("[trace-sprite] face_cls face_id={} sprite_slot={}", face_id, slot);
  return Value{1};
}

// The count given to pops equals the handler's Args count. The numbers share one group with the
// other sprite tables, and no two rows among them use the same one.
constexpr Call kRows[] = {
    {19, "face_init", pops<5, face_init>},
    {20, "face_set", pops<4, face_set>},
    {23, "face_cls", pops<1, face_cls>},
};

}  // namespace

const CallTable kFaceCalls = table_of<call_group::kSprite, kRows>;

}  // namespace tova
