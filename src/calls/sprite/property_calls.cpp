// The calls that set and read how a slot's sprite looks, and whether there is one.
#include "base/log.h"
#include "calls/call_tables.h"
#include "calls/sprite/sprite_arguments.h"
#include "gfx/sprite_ops.h"
#include "stage/slot_alpha.h"

namespace tova {
namespace {

// Covers the three colour bytes; the top byte of a sprite's colour is kept apart from them.
constexpr u32 kRgbMask = 0xFFFFFF;

void set_slot_alpha(CallContext& call, i32 slot, u8 alpha) {
  SpriteSlot* record = call.runtime.stage.slots.find(slot);
  // An alpha for an empty slot is dropped and not kept for later; fill_slot would start the next
  // image at 255 in any case.
  if (!record || !record->sprite) {
    TOVA_TRACE(
        "[trace-sprite] sp_set_alpha missing slot={} target_slot={} alpha={} no_queue_native", slot,
        slot, alpha);
    return;
  }
  record->alpha.base = alpha;
  // Running changes are dropped along with the old base, so the new alpha is not altered by a fade
  // begun earlier. Both steps come before the helper, which gets just the slot number.
  record->alpha.active_deltas.clear();
  sprite_action_helper(stage_context(call.world), slot);
  TOVA_TRACE(
      "[trace-sprite] sp_set_alpha slot={} target_slot={} layer=0 base_alpha={} submitted_alpha={}",
      slot, slot, alpha, slot_alpha(*record, call.now()));
}

// Unlike other sprite references this one names no group: the button is in group 0 or else 1.
void set_button_alpha(CallContext& call, u32 reference, LayeredIndex target, u8 alpha) {
  auto& buttons = call.runtime.buttons.buttons;
  Button* button = find_in(buttons, ButtonKey{0, target.index});
  // Group 1 is tried when group 0 has no such button, so group 0 wins if both have the index.
  if (!button) button = find_in(buttons, ButtonKey{1, target.index});
  // The button remembers the alpha even if its sprite cannot be set; the result of that attempt
  // shows up in the trace alone.
  if (button) button->alpha = alpha;
  const bool shown = button && set_sprite_alpha(call.world.sprites, button->handle, alpha);
  TOVA_TRACE("[trace-sprite] sp_set_alpha slot=0x{:08X} layer={} {}={} alpha={}", reference,
             target.layer, shown ? "button_index" : "missing native target index", target.index,
             alpha);
}

ExtcallOutcome sp_set_alpha(CallContext& call, Args<2> args) {
  const auto [slot, alpha] = args;
  // Layer 0 means an ordinary slot, and other layers mean a button. Alpha is saturated to a byte
  // on both paths, so 300 becomes 255 and -5 becomes 0. A value that cannot be split is just
  // traced, and the script still gets 1.
  const auto target = LayeredIndex::from_value(slot);
  if (!target) {
    TOVA_TRACE("[trace-sprite] sp_set_alpha unsupported slot={} alpha={}", slot, alpha);
  } else if (target->layer == 0) {
    set_slot_alpha(call, slot, saturate<u8>(alpha));
  } else {
    set_button_alpha(call, static_cast<u32>(slot), *target, saturate<u8>(alpha));
  }
  return Value{1};
}

ExtcallOutcome sp_get_alpha(CallContext& call, Args<1> args) {
  const auto [slot] = args;
  const Sprite* sprite = slot_sprite(call, slot);
  // The alpha is read from the sprite's flattened pose and not from the record's base, so it can
  // differ from the number last given to sp_set_alpha.
  return Value{sprite ? flattened_pose(*sprite).alpha() : -1};
}

ExtcallOutcome sp_set_color(CallContext& call, Args<2> args) {
  const auto [slot, rgb] = args;
  if (Sprite* sprite = slot_sprite(call, slot)) {
    // Keeps the top byte and replaces the rest: 0xFF112233 with rgb 0x00445566 becomes 0xFF445566.
    // Anything the script puts in its own top byte is ignored.
    sprite->color = (sprite->color & ~kRgbMask) | (static_cast<u32>(rgb) & kRgbMask);
  }
  return Value{1};
}

ExtcallOutcome sp_get_color(CallContext& call, Args<1> args) {
  const auto [slot] = args;
  const Sprite* sprite = slot_sprite(call, slot);
  // A masked colour lies between 0 and 0xFFFFFF, so -1 cannot be mistaken for one.
  return sprite ? Value{sprite->color & kRgbMask} : Value{-1};
}

ExtcallOutcome sp_set_render_mode(CallContext& call, Args<2> args) {
  const auto [slot, mode] = args;
  if (Sprite* sprite = slot_sprite(call, slot)) {
    // Modes are stored one higher: 0 becomes 1 and -1 becomes 0. Lower numbers end at 0 too, and
    // the addition saturates, so the highest i32 does not wrap.
    sprite->draw_mode = saturate<u32>(saturating_add(mode, 1));
  }
  return Value{1};
}

// One body serves sp_show and sp_hide; the template argument picks the flag and the name in the
// trace.
template <bool Visible>
ExtcallOutcome sp_set_visible(CallContext& call, Args<1> args) {
  const auto [slot] = args;
  if (Sprite* sprite = slot_sprite(call, slot)) sprite->visible = Visible;
  TOVA_TRACE("[trace-sprite] sp_{} slot={}", Visible ? "show" : "hide", slot);
  return Value{1};
}

// Only traces whether the slot has a sprite and changes nothing. Row 44 registers it as
// sp_wait_draw.
ExtcallOutcome sp_set_vis_clip(CallContext& call, Args<1> args) {
  const auto [slot] = args;
  TOVA_TRACE("[trace-sprite] sp_set_vis_clip slot={} active={}", slot,
             slot_sprite(call, slot) != nullptr);
  return Value{1};
}

ExtcallOutcome sp_is(CallContext& call, Args<1> args) {
  const auto [reference] = args;
  // In the newer dialect a negative reference is not looked up: kAllSlots answers 1 and other
  // negative numbers answer 0, as a Yield and not a plain Value.
  if (call.world.assets.newer_dialect && reference < 0)
    return Yield{reference == kAllSlots ? 1 : 0};
  return Value{referenced_sprite(call, reference) != nullptr};
}

// The destination is a bank handle, or a word of the temporary memory that is to get a new one.
void store_text(CallContext& call, u32 destination, const std::string& text) {
  Vm& vm = call.vm;
  // A bank handle has its string replaced under the same handle, so no word of memory needs to
  // change.
  if (is_bank_handle(destination)) {
    vm.string_bank.set_string_slot(destination, text);
    return;
  }
  const auto handle = vm.string_bank.add_runtime_string(text);
  // The destination counts from the script's argument base: 5 with a base of 100 means word 105.
  // The sum is made in 64 bits, so it cannot wrap back into range, and an index past the end
  // stores nothing.
  const u64 index = u64{destination} + call.script.arg_base;
  if (handle && index < vm.temp_mem.size()) vm.temp_mem[index] = *handle;
}

ExtcallOutcome sp_get_filename(CallContext& call, Args<2> args) {
  const auto [slot, destination] = args;
  // A negative destination skips the text, yet the result below still tells whether the slot has a
  // sprite, so the call can serve as a plain test.
  if (const Sprite* sprite = slot_sprite(call, slot); sprite && destination >= 0) {
    store_text(call, static_cast<u32>(destination), sprite->source_name);
  }
  return Value{call.runtime.stage.slot_sprite(slot) ? 1 : -1};
}

// The row still pops its two operands, so the call uses them up although it does nothing with
// them.
ExtcallOutcome unnamed_noop(CallContext& /*call*/, Args<2> /*unused*/) { return Continue{}; }

constexpr Call kRows[] = {
    {6, "sp_set_alpha", pops<2, sp_set_alpha>},
    {8, "", pops<2, sp_get_filename>},
    {16, "", pops<2, sp_set_render_mode>},
    {21, "not_image_sp_get_color", pops<1, sp_get_color>},
    {26, "not_image_sp_get_alpha", pops<1, sp_get_alpha>},
    {37, "sp_set_color_0x", pops<2, sp_set_color>},
    {44, "sp_wait_draw", pops<1, sp_set_vis_clip>},
    {46, "sp_show", pops<1, sp_set_visible<true>>},
    {47, "sp_hide", pops<1, sp_set_visible<false>>},
    {48, "", pops<1, sp_is>},
    {59, "unnamed_noop", pops<2, unnamed_noop>, Dialect::Newer},
};

}  // namespace

const CallTable kSpritePropertyCalls = table_of<call_group::kSprite, kRows>;

}  // namespace tova
