// The button calls that the newer dialect added. They accept only the standard groups and indexes.
#include "calls/call_tables.h"
#include "runtime/interface_passes.h"
#include "ui/buttons/button_geometry.h"
#include "ui/buttons/button_pass.h"

namespace tova {
namespace {

// Polls the group at the moment of the call. The test that the button exists comes first, so a
// missing one answers 0 and nothing is polled. The poll itself is given only the group.
ExtcallOutcome btn_get_reaction(CallContext& call, Args<2> args) {
  const ButtonKey key{args[0], args[1]};
  if (!key.is_standard()) return Yield{};
  return Value{call.runtime.buttons.buttons.contains(key) &&
               poll_button_group(button_context(call.world), masked_view(call.world), key.group)};
}

// The toggle is kept on the group and not on the button, so two buttons of one group answer the
// same value. A missing group or button answers 0.
ExtcallOutcome btn_get_toggle(CallContext& call, Args<2> args) {
  const ButtonKey key{args[0], args[1]};
  if (!key.is_standard()) return Yield{0};
  const ButtonState& state = call.runtime.buttons;
  const ButtonGroup* group = find_in(state.button_groups, key.group);
  return Value{group && state.buttons.contains(key) ? group->toggle : 0};
}

// Writes six words into temps that follow each other: position x and y, cell width and height,
// then texture width and height. With a base of 10 they fill slots 10 to 15. Since the largest
// base accepted is 120, the last slot that can be written is 125.
ExtcallOutcome btn_get_info(CallContext& call, Args<3> args) {
  constexpr i32 kLastTempBase = 120;
  const auto [group, index, temp_base] = args;
  const ButtonKey key{group, index};
  if (!key.is_standard()) return Value{0};
  const Sprite* sprite = button_sprite(call.runtime.buttons, call.world.sprites, key);
  // A button without a sprite gives no answer at all, and this is decided before the base is
  // checked.
  if (!sprite) return Continue{};
  if (temp_base < 0 || temp_base > kLastTempBase) return Value{0};

  // `at` throws for a key that is absent, so this line relies on the sprite lookup above having
  // found the button.
  const Vec2i pos = call.runtime.buttons.buttons.at(key).pos;
  auto slot = static_cast<u32>(temp_base);
  // Temps hold unsigned words, so a negative coordinate is written as its bit pattern: -5 becomes
  // 0xFFFFFFFB.
  for (const u32 word :
       {static_cast<u32>(pos.x), static_cast<u32>(pos.y), sprite->cell_size.width,
        sprite->cell_size.height, sprite->tex_size.width, sprite->tex_size.height}) {
    call.vm.write_temp(slot++, word);
  }
  return Value{1};
}

ExtcallOutcome btn_set_invalid_time(CallContext& call, Args<1> args) {
  const auto [duration_ms] = args;
  // This lock belongs to no group, unlike the ones that `btn_lock` sets. `btn_get_status` reports
  // it as `kInputLocked`.
  call.runtime.buttons.input_lock.arm(call.now(), static_cast<u32>(duration_ms));
  return Continue{};
}

ExtcallOutcome btn_run_skip(CallContext& call, Args<1> args) {
  const auto [skip] = args;
  call.runtime.buttons.buttons_suspended = static_cast<u32>(skip);
  return Continue{};
}

ExtcallOutcome btn_is_lock(CallContext& call, Args<1> args) {
  const auto [group] = args;
  // The -1 keeps a bad group apart from the 0 and 1 that tell whether a real one is locked.
  if (!is_standard_group(group)) return Value{-1};
  return Value{call.runtime.buttons.is_group_locked(group)};
}

// Ties a button to a parent in the same group, or unties it when the parent is -1. With 2, 1, 4,
// 10, -5, button 4 of group 2 is attached to button 1 and gets the offset (10, -5). The child must
// exist, but the parent is checked only for a standard index, so it may be made later.
ExtcallOutcome btn_set_child(CallContext& call, Args<5> args) {
  constexpr i32 kNoParent = -1;
  const auto [group, parent_index, child_index, offset_x, offset_y] = args;
  const ButtonKey key{group, child_index};
  if (!key.is_standard()) return Continue{};
  ButtonState& state = call.runtime.buttons;
  if (parent_index == kNoParent) state.button_attachments.erase(key);
  if (Button* child = find_in(state.buttons, key); child && is_standard_index(parent_index)) {
    child->sprite_offset = {offset_x, offset_y};
    state.button_attachments[key] = parent_index;
  }
  return Continue{};
}

// Tells whether a hit is still waiting in the wanted group, or in any standard group for
// `kAnyButton`.
ExtcallOutcome btn_is_processing(CallContext& call, Args<1> args) {
  const i32 wanted = args[0];  // a name that the lambda below can capture
  if (wanted != kAnyButton && !is_standard_group(wanted)) return Yield{0};
  const ButtonState& state = call.runtime.buttons;
  return Value{std::ranges::any_of(state.hit_targets, [&](const auto& entry) {
    const i32 group = entry.first;
    // A hit whose group has since been removed does not count, so a script that waits for this
    // call to answer 0 is not held up by it.
    return is_standard_group(group) && matches_pattern(group, wanted) &&
           state.button_groups.contains(group);
  })};
}

// Tests the cursor's place at the moment of the call, where `btn_get_onmouse` answers an index
// stored on the group. A bad group, a missing group and a cursor over no button all answer -1.
ExtcallOutcome btn_get_onmouse_btn_no(CallContext& call, Args<1> args) {
  const auto [group] = args;
  const ButtonState& state = call.runtime.buttons;
  if (!is_standard_group(group) || !state.button_groups.contains(group)) return Value{-1};
  const World& world = call.world;
  const auto hit =
      hit_test_buttons(state, world.sprites, world.assets, world.input.cursor(), group, false);
  return Value{hit ? hit->index : -1};
}

// The answer adds up flags, and 0 means that none applies. A disabled button in a locked group
// gives 4 + 8 = 12. A key that is not standard answers -1, which has every bit set, so a script
// must compare with -1 before it tests single flags.
ExtcallOutcome btn_get_status(CallContext& call, Args<2> args) {
  enum : i32 { kInputLocked = 1, kNoGroup = 2, kGroupLocked = 4, kDisabled = 8, kNoButton = 16 };
  const ButtonKey key{args[0], args[1]};
  if (!key.is_standard()) return Value{-1};
  const ButtonState& state = call.runtime.buttons;
  const Button* button = find_in(state.buttons, key);
  i32 status = 0;
  // A lock armed with a duration of 0 is not reported, even while it is marked active.
  if (state.input_lock.active && state.input_lock.duration_ms != 0) status |= kInputLocked;
  if (!state.button_groups.contains(key.group)) status |= kNoGroup;
  if (state.is_group_locked(key.group)) status |= kGroupLocked;
  // Whether a button is disabled can be asked only of one that exists, so `kDisabled` and
  // `kNoButton` are never set together.
  if (button && !button->enabled) status |= kDisabled;
  if (!button) status |= kNoButton;
  return Value{status};
}

// Index 38 and indexes 42 to 48 have a row here for each dialect, so a change to the newer call
// must leave the older row's answer alone.
constexpr Call kRows[] = {
    {38, "btn_get_reaction", pops<2, btn_get_reaction>, Dialect::Newer},
    {39, "btn_get_toggle", pops<2, btn_get_toggle>, Dialect::Newer},
    {40, "btn_get_info", pops<3, btn_get_info>, Dialect::Newer},
    {42, "btn_set_invalid_time", pops<1, btn_set_invalid_time>, Dialect::Newer},
    {43, "btn_run_skip", pops<1, btn_run_skip>, Dialect::Newer},
    {44, "btn_is_lock", pops<1, btn_is_lock>, Dialect::Newer},
    {45, "btn_set_child", pops_all<5, btn_set_child>, Dialect::Newer},
    {46, "btn_is_processing", pops<1, btn_is_processing>, Dialect::Newer},
    {47, "btn_get_onmouse_btn_no", pops<1, btn_get_onmouse_btn_no>, Dialect::Newer},
    {48, "btn_get_status", pops_all<2, btn_get_status>, Dialect::Newer},

    // Older scripts use these indexes for calls that need only an answer.
    {38, "btn_on_check_0x", unimplemented},
    {42, "", answer<1, 3>},
    {43, "", answer<0, 1>},
    {44, "", answer<1>},
    {45, "", answer<0, 1>},
    {46, "", answer<1>},
    {47, "", answer<1, 2>},
    {48, "", answer<1, 2>},
    {49, "", answer<1, 2>},
    {50, "", answer<0, 1>},
    {51, "", answer<1, 2>},
    {52, "", answer<0, 1>},
    {53, "", answer<0, 1>},
    {54, "", answer<0, 1>},
    {55, "", answer<1, 2>},
    {56, "", answer<1, 2>},
    {57, "", answer<0, 1>},
    {58, "", answer<0, 1>},
};

}  // namespace

const CallTable kButtonExtensionCalls = table_of<call_group::kButton, kRows>;

}  // namespace tova
