// The calls that take a slot from one picture to the next over time.
#include "base/ascii.h"
#include "base/log.h"
#include "calls/call_tables.h"
#include "calls/sprite/sprite_arguments.h"
#include "stage/named_animation.h"
#include "stage/slot_alpha.h"
#include "stage/slot_clearing.h"
#include "stage/slot_position.h"
#include "stage/sprite_style.h"

namespace tova {
namespace {

// Both calls that fill this raise the duration to at least 1, so its later cast to unsigned cannot
// wrap.
struct TransitionArgs {
  i32 slot;
  i32 id;
  i32 duration_ms;
};

void begin_slot_transition(const StageContext& context, SpriteSlot& record, TransitionArgs args,
                           std::optional<SpriteHandle> outgoing) {
  // The slot keeps one transition handle and uses it again for later transitions. It is allocated
  // even when the slot shows no sprite, but then nothing begins.
  if (!record.transition) record.transition = alloc_sprite_transition_handle(context.sprites);
  if (!record.sprite) return;
  begin_sprite_transition(context.sprites, *record.transition,
                          {record.sprite, outgoing, static_cast<u32>(args.id), context.now_ms,
                           static_cast<u32>(args.duration_ms)});
}

// Keeps the centre where it was when the new picture has another size.
void keep_center(const StageContext& context, const SpriteSlot& record, i32 slot, const Sprite& old,
                 SpriteInit& init) {
  const auto extent = [](i64 length) { return std::max(saturate<i32>(length), 1); };
  const Vec2i from{extent(old.src_rect.width()), extent(old.src_rect.height())};
  const Vec2i to{extent(init.cell_size.width), extent(init.cell_size.height)};
  // Half the difference in size is the shift: from 200x100 to 300x160 the growth is (50,30), and
  // the new sprite moves 50 left and 30 up. The shift rounds down, so one pixel more gives 0 and
  // one pixel less gives -1.
  const Vec3f growth = to_vec3f((to.x - from.x) >> 1, (to.y - from.y) >> 1, 0);
  if (growth == Vec3f{}) return;

  // The record still has its state from before the change, so a slot that had no native position
  // yet is not shifted.
  if (record.native) init.pos = init.pos + Vec3f{-growth.x, -growth.y, 0};
  // This converted value is used only in the trace.
  const Vec3f delta = rescale(growth, sprite_space(record, context.screen), kNativeSpace);
  TOVA_TRACE(
      "[trace-sprite] sp_set_transition rect_adjust slot={} asset={} old={}x{} new={}x{} "
      "delta=({},{}) pos=({:.1f},{:.1f},{:.1f})",
      slot, init.source_name, from.x, from.y, to.x, to.y, delta.x, delta.y, init.pos.x, init.pos.y,
      init.pos.z);
}

// Gives the new sprite the old one's place and look.
void inherit_look(CallContext& call, const SpriteSlot& record, i32 slot, const Sprite& old,
                  SpriteInit& init) {
  constexpr float kSuspiciousScale = 8;
  init.offset = old.offset;
  init.center = old.center;
  // This replaces the position that succeed_sprite derived from the native one, and keep_center
  // below then shifts it. The copy must therefore come before that call.
  init.pos = old.pos;
  init.rotation = old.rotation;
  init.draw_mode = old.draw_mode;
  init.filter_kind = old.filter_kind;
  init.aux = old.aux;
  init.priority_base = old.priority_base;
  init.color = old.color;
  // The alpha in effect at this moment is taken, so a fade under way does not jump when the
  // picture changes.
  init.set_alpha(effective_slot_alpha(record, old.alpha(), call.now()));
  keep_center(stage_context(call.world), record, slot, old, init);
  // The test only logs. The old scale is not copied, and init keeps the one built from the slot's
  // raw scale. The raw scale is read without a check, which holds because succeed_sprite fills it
  // in first.
  if (starts_with_ignoring_case(init.source_name, "ST") || old.scale > kSuspiciousScale) {
    TOVA_WARN(log::kRuntime,
              "[trace-sprite-scale] sp_set_transition scale-inherit pc=0x{:08X} slot={} asset={} "
              "inherited_render_scale={:.3f} native_raw_scale={} rebuilt_scale={:.3f}",
              call.script.pc, slot, init.source_name, old.scale, *record.raw_scale, init.scale);
  }
}

// The deltas of the old sprite go on for the one that the slot shows now.
void hand_over_deltas(const StageContext& context, SpriteSlot& record, SpriteHandle old) {
  // Alpha deltas only need the new handle. Position deltas below also need their movement started
  // again, because it was begun for the old sprite. The record must already hold the new sprite.
  for (TimedDelta<i32>& delta : record.alpha.active_deltas) {
    if (delta.handle == old) delta.handle = *record.sprite;
  }
  for (TimedDelta<Vec3f>& delta : record.active_position_deltas) {
    if (delta.handle != old) continue;
    delta.handle = *record.sprite;
    if (!delta.is_running(context.now_ms)) continue;
    // Only the part still to come is moved: at progress 0.25 a way of 100 leaves 75, spread over
    // the time that remains. A finished delta gets the new handle but no new movement.
    const float rest = 1 - delta.progress(context.now_ms);
    const Vec3f way = rescale(delta.amount, kNativeSpace, sprite_space(record, context.screen));
    move_sprite_over_time(context.sprites, delta.handle, {way.x * rest, way.y * rest, way.z * rest},
                          delta.remaining_ms(context.now_ms));
  }
}

// Puts a new sprite in the slot in place of `old`, which stays in the store.
void succeed_sprite(CallContext& call, SpriteSlot& record, i32 slot, SpriteHandle old,
                    SpriteInit init, Vec2i origin) {
  const StageContext context = stage_context(call.world);
  // A slot without a raw scale starts at 100 percent. The scale is stored at once because
  // inherit_look reads it from the record.
  record.raw_scale = record.raw_scale.value_or(100);
  SlotPlacement placement = record.placement.value_or(SlotPlacement{});
  placement.size = init.tex_size;
  // The native position is computed from the placement only when the slot has none, so an existing
  // position survives the change of picture.
  placement.origin = origin;
  SlotNative native = record.native.value_or(
      SlotNative{convert_aspect_position(placement, placement.size, context.screen)});
  native.raw_scale = *record.raw_scale;

  init.scale = scale_from_percent(native.raw_scale);
  init.center_scale = !native.project_native_draw;
  if (native.project_native_draw)
    init.native_projection = scale_factors(kNativeSpace, context.screen);
  init.pos = rescale(native.pos, kNativeSpace, sprite_space(record, context.screen));
  init.priority_base = context.stage.priority_base(slot);
  // The position and priority set above last only if the old sprite is gone from the store.
  // Otherwise inherit_look overwrites both.
  if (const Sprite* sprite = find_sprite(context.sprites, old)) {
    inherit_look(call, record, slot, *sprite, init);
    // The old alpha becomes the base only if the slot has none. It is set after inherit_look,
    // which works out the effective alpha from the record as it was.
    record.alpha.base = record.alpha.base.value_or(sprite->alpha());
  }

  finish_slot_animation(context.tasks, record);
  release_slot_movie(context.movies, record);
  // The old sprite is not removed here, since the transition still needs it as the outgoing
  // picture.
  record.sprite = insert_sprite(context.sprites, std::move(init));
  hand_over_deltas(context, record, old);
  sprite_action_helper(context, slot);
  // The record gets its new native state only now. Set earlier, it would make the test in
  // keep_center succeed for a slot that had none.
  record.native = native;
  record.placement = placement;
}

bool transition_to_image(CallContext& call, TransitionArgs args, std::string_view subject,
                         std::string_view script_name) {
  const StageContext context = stage_context(call.world);
  const std::string name =
      indexed_image_name(find_graphic_entry(call.world.assets.graphics, script_name), script_name);
  const auto found = load_call_image(call, subject, name);
  if (!found) return false;
  const auto old = context.stage.slot_sprite(args.slot);
  SpriteSlot* const found_record = context.stage.slots.find(args.slot);
  if (!old || !found_record) {
    TOVA_WARN(log::kRuntime, "[trace-sprite] {} name={} asset={} no current image", subject, name,
              found->name);
    return false;
  }
  auto init = prepare_image_sprite(call, subject, found->image, found->name);
  if (!init) return false;

  // The slot's record is untouched up to here, so a missing file, an empty slot or a failed
  // surface leaves the current picture as it was.
  SpriteSlot& record = *found_record;
  remove_retiring_sprite(context.sprites, record);
  succeed_sprite(call, record, args.slot, *old, std::move(*init),
                 {found->image.origin_x, found->image.origin_y});
  begin_slot_transition(context, record, args, old);
  TOVA_TRACE(
      "[trace-sprite] sp_set_transition pc=0x{:08X} slot={} name={} asset={} from={} to={} "
      "transition_id={} duration={} live=to retire_from_at={}",
      call.script.pc, args.slot, name, found->name, *old, *record.sprite, args.id, args.duration_ms,
      call.now() + static_cast<u32>(args.duration_ms));
  return true;
}

ExtcallOutcome sp_set_transition(CallContext& call, Args<4> popped) {
  const auto [operand, slot, id, duration_ms] = popped;
  // A negative id becomes 0, and a duration of 0 or less becomes 1.
  const TransitionArgs args{slot, std::max(id, 0), std::max(duration_ms, 1)};
  const auto name = sprite_resource_name(call, operand);
  if (!name || name->empty()) return Value{name.has_value()};

  const std::string subject = fmt::format("sp_set_transition slot={}", slot);
  const std::string timing = fmt::format("transition_id={} duration={}", args.id, args.duration_ms);
  if (has_ani_extension(*name)) {
    // For an animation the id and duration are only text for the trace line. No transition begins.
    return Value{animate_slot(call, "sp_set_transition", slot, *name, timing)};
  }
  if (*name != "#") return Value{transition_to_image(call, args, subject, *name)};

  // The name "#" empties the slot at once, without a transition. The sprite set aside by
  // sp_copy_image and the event queue are cleared as well.
  vacate_slot(stage_context(call.world), slot);
  if (SpriteSlot* record = call.runtime.stage.slots.find(slot)) {
    remove_retiring_sprite(call.world.sprites, *record);
    drain_sprite_event_queue(call.world.sprites, *record);
  }
  TOVA_TRACE("[trace-sprite] {} sentinel=# action=clear {}", subject, timing);
  return Value{1};
}

// No pixels are copied: the slot's sprite is set aside as the retiring one and the slot is left
// without a sprite. Once the slot has a new sprite, sp_transition can go from the retiring one to
// it.
ExtcallOutcome sp_copy_image(CallContext& call, Args<1> args) {
  const auto [slot] = args;
  if (SpriteSlot* record = call.runtime.stage.slots.find(slot)) {
    if (record->transition) end_sprite_transition(call.world.sprites, *record->transition);
    // The earlier retiring sprite must go before its handle is overwritten below, or nothing here
    // could remove it any more. A second call in a row thus leaves both places empty.
    remove_retiring_sprite(call.world.sprites, *record);
    record->retiring = std::exchange(record->sprite, std::nullopt);
  }
  TOVA_TRACE("[trace-sprite] sp_copy_image slot={}", slot);
  return Value{1};
}

ExtcallOutcome sp_transition(CallContext& call, Args<3> popped) {
  const auto [slot, id, duration_ms] = popped;
  const TransitionArgs args{slot, id,
                            anything_skips(call.world.skip_word()) ? 1 : std::max(duration_ms, 1)};
  const StageContext context = stage_context(call.world);
  if (SpriteSlot* record = context.make_slot(slot, "sp_transition")) {
    // Without a preceding sp_copy_image there may be no retiring sprite, and the transition then
    // begins without an outgoing picture.
    begin_slot_transition(context, *record, args, record->retiring);
  }
  TOVA_TRACE("[trace-sprite] sp_transition slot={} id={} duration={}", slot, id, args.duration_ms);
  return Value{1};
}

constexpr Call kRows[] = {
    {50, "sp_set_transition", pops<4, sp_set_transition>},
    {51, "sp_copy_image", pops<1, sp_copy_image>},
    {52, "sp_transition", pops<3, sp_transition>},
};

}  // namespace

const CallTable kSpriteTransitionCalls = table_of<call_group::kSprite, kRows>;

}  // namespace tova
