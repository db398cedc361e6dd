// The calls that animate a slot's sprite, by a named animation or through the cells of its sheet.
#include "base/log.h"
#include "calls/call_tables.h"
#include "calls/sprite/sprite_arguments.h"
#include "stage/named_animation.h"
#include "stage/slot_clearing.h"

namespace tova {
namespace {

// Animates the sprite of a slot and keeps one number for each slot that a script can set and read.
// The name is first looked up as a named animation, whose property is applied to the sprite; if
// that cannot be opened or applied, a timed task steps through the cells of the sprite's sheet
// instead. The task's handle is kept in the slot's record, so that the next call can end it before
// it starts another animation.
bool start_named_animation(World& world, std::string_view subject, SpriteHandle sprite,
                           std::string_view name, i32 flag) {
  const auto asset = find_named_animation(world.resolver, name);
  if (!asset) {
    TOVA_TRACE("{} animation open failed: {}", subject, asset.error());
    return false;
  }
  if (!apply_named_animation_property(world.sprites, sprite, asset->bytes)) {
    TOVA_TRACE("{} asset={} unsupported named animation", subject, asset->name);
    return false;
  }
  TOVA_TRACE("{} asset={} named entry_flag={}", subject, asset->name, flag);
  return true;
}

ExtcallOutcome sp_set_anim(CallContext& call, Args<3> args) {
  constexpr u32 kCellMs = 100;
  const auto [slot, operand, flag] = args;
  World& world = call.world;
  // An operand without a resource name is used as its own digits, so 57 looks for "57".
  const std::string name = sprite_resource_name(call, operand).value_or(fmt::to_string(operand));
  const std::string subject = fmt::format("[trace-sprite] sp_set_anim slot={} name={}", slot, name);
  const Sprite* sprite = slot_sprite(call, slot);
  SpriteSlot* record = call.runtime.stage.slots.find(slot);
  if (!sprite || !record) {
    TOVA_TRACE("{} missing sprite", subject);
    return Value{1};
  }

  // The old animation must end before its handle is overwritten below, or its task would run on
  // beside the new one.
  finish_slot_animation(world.tasks, *record);
  if (start_named_animation(world, subject, sprite->handle, name, flag)) return Value{1};
  // A sheet with no axis to step along has a single frame. That counts as done, not as a failure,
  // and the answer is 1.
  const auto axis = sheet_axis(*sprite);
  if (!axis) {
    TOVA_TRACE("{} single-frame sprite", subject);
    return Value{1};
  }
  const auto task =
      world.tasks.create_animation_task(world.sprites, {sprite->handle, kCellMs, *axis});
  if (!task) {
    TOVA_WARN(log::kRuntime, "{} failed: {}", subject, task.error());
    return Value{0};
  }
  record->animation = *task;
  TOVA_TRACE("{} entry_flag={} flags=0x{:02X} handle=0x{:08X}", subject, flag,
             static_cast<u8>(*axis), task->value);
  return Value{1};
}

ExtcallOutcome sp_set_anim_param(CallContext& call, Args<2> args) {
  const auto [slot, value] = args;
  // When the budget refuses a new entry the value is dropped, and the script still gets 1.
  if (i32* const stored =
          call.world.budget.entry(call.runtime.stage.slot_values, slot, "the value of a slot"))
    *stored = value;
  return Value{1};
}

ExtcallOutcome sp_get_anim_param(CallContext& call, Args<1> args) {
  const auto [slot] = args;
  // A slot whose value was never set reads as 0.
  return Value{value_in(call.runtime.stage.slot_values, slot).value_or(0)};
}

constexpr Call kRows[] = {
    {33, "sp_anime_clear", unimplemented},    {34, "", pops<2, sp_set_anim_param>},
    {35, "", pops<1, sp_get_anim_param>},     {41, "", pops<3, sp_set_anim>},
    {57, "spsetanime", pops<3, sp_set_anim>},
};

}  // namespace

const CallTable kSpriteAnimationCalls = table_of<call_group::kSprite, kRows>;

}  // namespace tova
