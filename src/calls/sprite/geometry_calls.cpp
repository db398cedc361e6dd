// The calls that place, turn, scale and crop a slot's sprite, and those that ask about that.
#include <cmath>

#include "base/log.h"
#include "calls/call_tables.h"
#include "calls/sprite/sprite_arguments.h"
#include "gfx/sprite_ops.h"
#include "stage/slot_position.h"

namespace tova {
namespace {

ExtcallOutcome sp_set_pos(CallContext& call, Args<4> args) {
  const auto [slot, x, y, z] = args;
  TOVA_TRACE("[trace-sprite] sp_set_pos pc=0x{:08X} slot={} pos=({},{},{})", call.script.pc, slot,
             x, y, z);
  if (const Sprite* sprite = slot_sprite(call, slot)) {
    // The coordinates go to the sprite unconverted, unlike the deltas of sp_set_pos_move. The call
    // after this one gets just the slot, so the sprite has to be moved before it runs.
    set_pos_cancel_motion(call.world.sprites, sprite->handle, x, y, z);
    adopt_sprite_position(stage_context(call.world), slot);
  }
  return Value{1};
}

// The sprite moves on all three axes, but the button's own position has no depth here, so dz
// reaches the sprite alone. Both have to change together, or the button's record and its picture
// drift apart.
void move_button(CallContext& call, SpriteTarget target, i32 dx, i32 dy, i32 dz) {
  Button* button = find_in(call.runtime.buttons.buttons, ButtonKey{target.key_lo, target.key_hi});
  if (!button) return;
  move_pos(call.world.sprites, button->handle, to_vec3f(dx, dy, dz));
  button->pos = {wrapping_add(button->pos.x, dx), wrapping_add(button->pos.y, dy)};
}

ExtcallOutcome sp_set_pos_move(CallContext& call, Args<4> args) {
  const auto [slot, dx, dy, dz] = args;
  // In the older dialect a button reference is not treated specially and goes on to the slot
  // lookup below.
  if (const auto button = SpriteTarget::button_in(slot);
      button && call.world.assets.newer_dialect) {
    move_button(call, *button, dx, dy, dz);
    // The button path hands the script no value, whereas the slot path returns 1, even for an
    // empty slot.
    return Continue{};
  }

  const StageContext context = stage_context(call.world);
  const Sprite* sprite = context.slot_sprite(slot);
  SpriteSlot* record = context.stage.slots.find(slot);
  if (!sprite || !record) return Value{1};
  std::optional<SlotNative>& native = record->native;
  if (native) {
    // Faces set project_native_draw, and their deltas count as native units already. For the
    // others x and y are scaled from script units first. Depth is added unscaled in both cases.
    native->pos = native->pos + (native->project_native_draw
                                     ? to_vec3f(dx, dy, dz)
                                     : to_vec3f(script_to_native(dx), script_to_native(dy), dz));
    // Up to here just the record has changed; the commit is what carries the new native position
    // over to the sprite.
    sprite_native_commit(context, slot);
  } else {
    // Without a native position there is nothing to commit from, so the sprite itself is moved, by
    // a delta converted to screen units.
    const Vec2i by = script_to_screen({dx, dy}, context.screen);
    move_pos(context.sprites, sprite->handle, to_vec3f(by.x, by.y, dz));
  }
  TOVA_TRACE("[trace-sprite] sp_set_pos_move slot={} raw_delta=({},{},{}) wrapper={}", slot, dx, dy,
             dz, native.has_value());
  return Value{1};
}

// The addresses count words from the start of Mem.dat, its header included.
ExtcallOutcome sp_get_pos_to_mem(CallContext& call, Args<4> args) {
  const auto [slot, x_address, y_address, z_address] = args;
  const Sprite* sprite = slot_sprite(call, slot);
  // An empty slot still writes to the given addresses, with zeros.
  const Vec3f pos = sprite ? sprite->pos : Vec3f{};
  // A negative address skips that one coordinate, so a script can ask for x and y and pass -1 for
  // z. Fractions are cut off, not rounded: 12.9 is stored as 12. A negative value is stored as its
  // 32-bit two's complement pattern.
  const auto store = [&call](i32 address, float value) {
    if (address < 0) return;
    call.vm.write_memdat(static_cast<u32>(address), static_cast<u32>(trunc_sat(value)),
                         call.script.pc);
  };
  store(x_address, pos.x);
  store(y_address, pos.y);
  store(z_address, pos.z);
  return Value{1};
}

ExtcallOutcome set_aspect_position_type(CallContext& call, Args<2> args) {
  constexpr u32 kLastType = 3;
  const auto [slot, index] = args;
  // The cast turns negative numbers into huge ones, so a single comparison catches both ends: 3
  // stays 3, while 4 and -1 both become type 0.
  const u32 type = static_cast<u32>(index) <= kLastType ? static_cast<u32>(index) : 0;
  const StageContext context = stage_context(call.world);
  // The type lives on the record and not on the sprite, so it can be set on a slot that has no
  // picture. fill_slot runs the same conversion after it places an image.
  SpriteSlot* record = context.make_slot(slot, "set_aspect_position_type");
  if (!record) return Value{1};
  record->aspect_type = type;
  sprite_aspect_convert_pos(context, slot);
  TOVA_TRACE(
      "[trace-sprite] set_aspect_position_type pc=0x{:08X} slot={} type_index={} aspect_type={}",
      call.script.pc, slot, index, type);
  return Value{1};
}

ExtcallOutcome sp_set_center(CallContext& call, Args<3> args) {
  const auto [slot, x, y] = args;
  // The centre is stored with its signs turned: (40, 30) becomes (-40, -30). The lowest 32-bit
  // value has no positive counterpart, and the wrapping form keeps that case defined.
  if (Sprite* sprite = slot_sprite(call, slot)) sprite->center = {wrapping_neg(x), wrapping_neg(y)};
  return Value{1};
}

ExtcallOutcome sp_set_shake(CallContext& call, Args<4> args) {
  constexpr i32 kWidestSwing = 32;
  constexpr u32 kSwingMs = 33;
  const auto [slot, amplitude, unused_count, unused_axis] = args;
  // Clamping comes before std::abs, because the absolute value of the lowest i32 would overflow.
  // An amplitude of -50 gives a swing of 32.
  const i32 swing = std::abs(std::clamp(amplitude, -kWidestSwing, kWidestSwing));
  if (Sprite* sprite = slot_sprite(call, slot)) {
    // The side depends on the clock at the moment of the call: from 0 to 32 ms the offset is
    // positive, from 33 to 65 ms negative, then positive again. Nothing here schedules the next
    // swing, so a script has to call again to see movement. An amplitude of 0 puts the sprite back
    // in its place.
    sprite->offset = {call.now() / kSwingMs % 2 == 0 ? swing : -swing, 0};
  }
  return Value{1};
}

// Shared by sp_set_rotate and sp_move_ex. The three angles replace the old rotation and are not
// added to it.
ExtcallOutcome rotate_sprite(CallContext& call, const std::array<i32, 4>& args) {
  const auto [slot, x, y, z] = args;
  if (Sprite* sprite = slot_sprite(call, slot)) sprite->rotation = to_vec3f(x, y, z);
  return Value{1};
}

ExtcallOutcome sp_set_rotate(CallContext& call, Args<4> args) { return rotate_sprite(call, args); }

// Despite its name, this rotates.
ExtcallOutcome sp_move_ex(CallContext& call, Args<4> args) {
  const auto [slot, x, y, z] = args;
  TOVA_TRACE("[trace-sprite] sp_move_ex/rotate-conflict pc=0x{:08X} slot={} args=({},{},{})",
             call.script.pc, slot, x, y, z);
  return rotate_sprite(call, args);
}

ExtcallOutcome sp_get_rotate(CallContext& call, Args<2> args) {
  const auto [slot, axis] = args;
  const Sprite* sprite = slot_sprite(call, slot);
  if (!sprite) return Value{-1};
  // A bad axis on an existing sprite gives back the slot number, while a missing sprite gives -1.
  if (axis < 0 || axis > 2) return Value{slot};
  const std::array angles{sprite->rotation.x, sprite->rotation.y, sprite->rotation.z};
  return Value{trunc_sat(angles[static_cast<size_t>(axis)])};
}

ExtcallOutcome sp_set_scale(CallContext& call, Args<2> args) {
  const auto [slot, percent] = args;
  const StageContext context = stage_context(call.world);
  SpriteSlot* const found = context.make_slot(slot, "sp_set_scale");
  if (!found) return Value{1};
  SpriteSlot& record = *found;
  // The percentage is noted before the check for a sprite. fill_slot and place_face set it back to
  // 100, so a scale lasts until the slot gets its next image.
  record.raw_scale = percent;
  // The native placement keeps its own copy of the percentage, and the two have to agree. The
  // commit below is passed no scale, so both must be written before it.
  if (record.native) record.native->raw_scale = percent;
  if (!record.sprite) return Value{1};

  if (const auto& placed = record.placement) {
    TOVA_TRACE("[trace-sprite] sp_set_scale keeps placement slot={} mode_args={} raw=({},{},{})",
               slot, static_cast<i32>(placed->mode), placed->x, placed->y, placed->z);
  }
  const float scale = scale_from_percent(percent);
  if (record.native) {
    sprite_native_commit(context, slot);
  } else {
    // Without a native placement the factor goes straight to the sprite, which otherwise gets it
    // through the commit.
    set_sprite_scale(call.world.sprites, *record.sprite, scale);
  }
  TOVA_TRACE("[trace-sprite] sp_set_scale slot={} raw_scale={} scale={:.3f}", slot, percent, scale);
  return Value{1};
}

ExtcallOutcome sp_get_scale(CallContext& call, Args<1> args) {
  const auto [slot] = args;
  const SpriteSlot* record = call.runtime.stage.slots.find(slot);
  if (!record || !record->sprite) return Value{100};
  // The stored percentage comes first, so a script reads back exactly the number it set, free of
  // float rounding.
  if (record->raw_scale) return Value{*record->raw_scale};
  const Sprite* sprite = find_sprite(call.world.sprites, *record->sprite);
  // The sprite's factor is turned back into a percentage, 0.5 into 50. Rounding first keeps a
  // product just below a whole number from being cut to the next lower one.
  return Value{sprite ? trunc_sat(std::round(sprite->scale * 100)) : 100};
}

ExtcallOutcome sp_set_rect_pos(CallContext& call, Args<3> args) {
  const auto [slot, column, row] = args;
  if (const Sprite* sprite = slot_sprite(call, slot)) {
    select_sprite_cell(call.world.sprites, sprite->handle, column, row);
  }
  return Value{1};
}

ExtcallOutcome sp_set_rect(CallContext& call, Args<5> args) {
  const auto [slot, left, top, right, bottom] = args;
  if (const Sprite* sprite = slot_sprite(call, slot)) {
    set_sprite_source_rect(call.world.sprites, sprite->handle, PixelRect{left, top, right, bottom});
  }
  return Value{1};
}

// Despite its name, this copies nothing: it crops the destination to the size of the source.
ExtcallOutcome sp_bitblt(CallContext& call, Args<5> args) {
  const auto [dst_slot, src_slot, x, y, unused] = args;
  Sprite* dst = slot_sprite(call, dst_slot);
  const Sprite* src = slot_sprite(call, src_slot);
  if (dst && src) {
    // The rectangle holds edges, not a size: x = 10 with a source cell 200 wide gives a right edge
    // of 210. The sum is made in 64 bits and then saturated, so a large x cannot wrap round to a
    // negative edge.
    dst->src_rect = {x, y, saturate<i32>(i64{x} + src->cell_size.width),
                     saturate<i32>(i64{y} + src->cell_size.height)};
  }
  return Value{1};
}

// The member pointer picks the side at compile time, so one body serves row 29 for the width and
// row 30 for the height.
template <u32 PixelSize::*Side>
ExtcallOutcome sp_get_cell_side(CallContext& call, Args<1> args) {
  const auto [reference] = args;
  const Sprite* sprite = slot_sprite(call, reference);
  // A plain slot is tried first, and the wider lookup of sprite references runs when that finds
  // nothing. If both fail the script gets 0.
  if (!sprite) sprite = referenced_sprite(call, reference);
  return Value{sprite ? sprite->cell_size.*Side : 0};
}

constexpr Call kRows[] = {
    {4, "sp_set_pos", pops<4, sp_set_pos>},
    {9, "sp_set_center", pops<3, sp_set_center>},
    {14, "sp_move_ex", pops<4, sp_move_ex>},
    {15, "sp_set_rect_pos", pops<3, sp_set_rect_pos>},
    {17, "sp_set_scale", pops<2, sp_set_scale>},
    {18, "sp_set_rotate", pops<4, sp_set_rotate>},
    {24, "sp_set_rect", pops<5, sp_set_rect>},
    {25, "sp_set_pos_move", pops<4, sp_set_pos_move>},
    {27, "not_image_sp_get_rotate", pops<2, sp_get_rotate>},
    {28, "", pops<4, sp_get_pos_to_mem>},
    {29, "", pops<1, sp_get_cell_side<&PixelSize::width>>},
    {30, "", pops<1, sp_get_cell_side<&PixelSize::height>>},
    {36, "not_image_sp_get_scale", pops<1, sp_get_scale>},
    {38, "sp_bitblt", pops<5, sp_bitblt>},
    {39, "sp_set_shake", pops<4, sp_set_shake>},
    {53, "set_aspect_position_type", pops<2, set_aspect_position_type>},
};

}  // namespace

const CallTable kSpriteGeometryCalls = table_of<call_group::kSprite, kRows>;

}  // namespace tova
