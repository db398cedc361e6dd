// The calls that make and remove buttons and their groups, and that decide whether they react.
#include "base/debug_text.h"
#include "base/log.h"
#include "calls/call_tables.h"
#include "calls/input/button_outcome.h"
#include "runtime/interface_passes.h"
#include "ui/buttons/button_definition.h"
#include "ui/buttons/button_ops.h"
#include "ui/buttons/button_sounds.h"

namespace tova {
namespace {

// Whether the group is new.
bool create_group(ButtonState& state, HoldBudget& budget, i32 group, i32 normal_image,
                  i32 hover_image) {
  // A group that exists keeps its images, whatever this call passes. To change them, a script has
  // to remove the group with `btn_uninit` and make it again.
  if (state.button_groups.contains(group)) return false;
  ButtonGroup* const record = budget.entry(state.button_groups, group, "btn_init");
  // The budget may refuse the record. Nothing has been changed by then, and answering false keeps
  // `btn_init` from loading sounds for a group that was not made.
  if (!record) return false;
  record->normal_image = normal_image;
  record->hover_image = hover_image;
  // Only making group 0 closes the base bar; the other groups leave it as it is.
  if (group == 0) state.base_bar_open = false;
  TOVA_TRACE("[trace-button] btn_init group={} normal_image={} hover_image={}", group, normal_image,
             hover_image);
  return true;
}

ExtcallOutcome btn_init(CallContext& call, Args<3> args) {
  const auto [group, normal_image, hover_image] = args;
  // A new group's sounds are loaded now, while the operands still name them; the groups that were
  // there have theirs, and looking at them all again on each call would cost as much as there are.
  if (create_group(call.runtime.buttons, call.world.budget, group, normal_image, hover_image))
    update_button_sounds(call.world);
  return Continue{};
}

ExtcallOutcome btn_uninit(CallContext& call, Args<1> args) {
  const auto [group] = args;
  clear_button_group(call.runtime.buttons, call.world.sprites, group);
  TOVA_TRACE("[trace-button] btn_uninit group={}", group);
  // Comes after the clearing, so the release sees the buttons' state without the removed group.
  release_button_sounds(button_context(call.world));
  return button_command_outcome(call);
}

// Shared by `btn_set` and `btn_register_frame`, so both read their first seven arguments alike.
// With 2, 5, r, 100, 0, 0, 1 it defines button 5 of group 2, named by resource r, with gosub point
// 100 and entry flag 1. A resource that does not resolve answers false before `define_button` is
// reached, so no button changes.
bool define(CallContext& call, std::span<const i32, 7> args) {
  const auto name = call.strings().resolve_resource_name(static_cast<u32>(args[2]));
  return name && define_button(call.runtime.buttons, call.world.sprites, call.world.resolver,
                               call.runtime.stage.priority_cursor,
                               {.key = {args[0], args[1]},
                                .name = *name,
                                .gosub_point = args[3],
                                .onmouse_point = args[4],
                                .offmouse_point = args[5],
                                .entry_flag = static_cast<u32>(args[6])});
}

ExtcallOutcome btn_set(CallContext& call, Args<7> args) {
  return button_command_outcome(call, define(call, args));
}

// `btn_set` with six more arguments, which mean nothing here. A short stack answers 0.
ExtcallOutcome btn_register_frame(CallContext& call) {
  // Takes the arguments itself in order to choose the answer for a short stack. The count stands
  // again in the row's `takes_itself<13, ...>`, and the two have to agree.
  const auto all = call.pop<13>();
  if (!all) return Value{0};
  // A view into `all`, not a copy, so it must not outlive it. The last six values are popped with
  // the rest, which keeps the stack right, and are not read.
  const auto args = std::span(*all).first<7>();
  TOVA_TRACE("[trace-button] btn_register_frame group={} index={} resource={} resolved={}", args[0],
             args[1], args[2],
             debug_text(call.strings().resolve_resource_name(static_cast<u32>(args[2]))));
  return Value{define(call, args)};
}

ExtcallOutcome btn_release(CallContext& call, Args<2> args) {
  const auto [group, index] = args;
  release_buttons(call.runtime.buttons, call.world.sprites, call.runtime.callback_ring,
                  {group, index});
  TOVA_TRACE("[trace-button] btn_release opcode=8 group={} index={}", group, index);
  return button_command_outcome(call);
}

ExtcallOutcome btn_enable(CallContext& call, Args<3> args) {
  const auto [group, index, enabled] = args;
  enable_buttons(call.runtime.buttons, {group, index}, enabled != 0);
  TOVA_TRACE("[trace-button] btn_enable group={} index={} enabled={}", group, index, enabled != 0);
  return Continue{};
}

// The lock counts from the present time. The duration is read as unsigned, so -1 stands for
// 4294967295 milliseconds and not for a lock that has already run out.
ExtcallOutcome btn_lock(CallContext& call, Args<2> args) {
  const auto [group, duration_ms] = args;
  lock_button_group(call.runtime.buttons, group, call.now(), static_cast<u32>(duration_ms));
  TOVA_TRACE("[trace-button] btn_lock group={} duration_ms={}", group, duration_ms);
  return button_command_outcome(call);
}

ExtcallOutcome btn_unlock(CallContext& call, Args<1> args) {
  const auto [group] = args;
  unlock_button_group(call.runtime.buttons, group);
  TOVA_TRACE("[trace-button] btn_unlock group={}", group);
  return button_command_outcome(call);
}

// Clicks a button on the player's behalf.
ExtcallOutcome btn_set_hit(CallContext& call, Args<2> args) {
  const auto [group, index] = args;
  ButtonState& state = call.runtime.buttons;
  // The key is looked up just as given, so `kAnyButton` does not work as a pattern here. A click
  // on a button that does not exist is dropped.
  if (state.buttons.contains({group, index})) {
    // `try_emplace` keeps a hit that already waits for the group: if button 3 has been hit and not
    // yet handled, a hit on button 5 of the same group changes nothing.
    state.hit_targets.try_emplace(group, HitTarget{index, true});
  }
  TOVA_TRACE("[trace-button] btn_set_hit group={} index={}", group, index);
  return Continue{};
}

ExtcallOutcome btn_onmouse_clear(CallContext& call, Args<1> args) {
  const auto [group] = args;
  leave_hovered_button(call.runtime.buttons, call.runtime.callback_ring, group);
  return Continue{};
}

// One body for the push, onmouse and offmouse rows; the member pointer picks the field. A missing
// group answers 0, which a script cannot tell from a stored index of 0.
template <i32 ButtonGroup::*Index>
ExtcallOutcome get_index(CallContext& call, Args<1> args) {
  const auto [group] = args;
  const ButtonGroup* record = find_in(call.runtime.buttons.button_groups, group);
  return Value{record ? record->*Index : 0};
}

ExtcallOutcome btn_mode(CallContext& call, Args<1> args) {
  const auto [release_mode] = args;
  // One flag for all buttons, and `history_update` reads it too for clicks in the history window.
  call.runtime.buttons.release_mode = release_mode != 0;
  return Value{1};
}

// The group's rows are spread over three tables. Indexes missing here, such as 4 to 7, are in
// `kButtonLookCalls`, and those from 38 on, apart from 41, are in `kButtonExtensionCalls`.
constexpr Call kRows[] = {
    {0, "btn_init", pops<3, btn_init>},
    {1, "btn_uninit", pops_or<btn_uninit, kAnyButton>},
    {3, "btn_set", pops<7, btn_set>},
    {8, "btn_release", pops_or<btn_release, kAnyButton, kAnyButton>},
    {15, "btn_enable", pops<3, btn_enable>},
    {17, "btn_get_push", pops<1, get_index<&ButtonGroup::push_index>>},
    {19, "btn_lock", pops_or<btn_lock, kAnyButton, 0>},
    {20, "btn_unlock", pops_or<btn_unlock, kAnyButton>},
    {22, "btn_set_hit", pops_or<btn_set_hit, kAnyButton, kAnyButton>},
    {23, "btn_get_onmouse", pops<1, get_index<&ButtonGroup::onmouse_index>>},
    {25, "btn_get_offmouse", pops<1, get_index<&ButtonGroup::offmouse_index>>},
    {26, "btn_onmouse_clear", pops<1, btn_onmouse_clear>},
    {27, "btn_blt", unimplemented},
    {28, "btn_link", unimplemented},
    {30, "btn_get_link", unimplemented},
    {31, "btn_set_tips", unimplemented},
    {32, "btn_get_tips", unimplemented},
    {36, "btn_mode", pops<1, btn_mode>},
    {41, "btn_register_frame", takes_itself<13, btn_register_frame>},
};

}  // namespace

const CallTable kButtonCalls = table_of<call_group::kButton, kRows>;

}  // namespace tova
