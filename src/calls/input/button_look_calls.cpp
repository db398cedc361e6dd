// The calls on where buttons are and how they look.
#include <cmath>

#include "base/debug_text.h"
#include "base/log.h"
#include "calls/call_tables.h"
#include "calls/input/button_outcome.h"
#include "gfx/sprite_ops.h"
#include "stage/named_animation.h"
#include "ui/buttons/button_geometry.h"
#include "ui/buttons/button_ops.h"

namespace tova {
namespace {

// One body for the hide and show rows, told apart at compile time by `Shown`, which also picks the
// word in the trace.
template <bool Shown>
ExtcallOutcome btn_show_hide(CallContext& call, Args<2> args) {
  const auto [group, index] = args;
  show_buttons(call.runtime.buttons, call.world.sprites, {group, index}, Shown);
  TOVA_TRACE("[trace-button] btn_{} group={} index={}", Shown ? "show" : "hide", group, index);
  return button_command_outcome(call);
}

ExtcallOutcome btn_set_pos(CallContext& call, Args<4> args) {
  const auto [group, index, x, y] = args;
  move_buttons(call.runtime.buttons, call.world.sprites, {group, index}, {x, y});
  TOVA_TRACE("[trace-button] btn_set_pos group={} index={} pos=({}, {})", group, index, x, y);
  return button_command_outcome(call);
}

// Reads the place from the sprite, where `btn_get_info` reads it from the button's own record.
// Without a sprite the outcome reports failure and neither slot is written.
ExtcallOutcome btn_get_pos(CallContext& call, Args<4> args) {
  const auto [group, index, x_slot, y_slot] = args;
  const Sprite* sprite = button_sprite(call.runtime.buttons, call.world.sprites, {group, index});
  if (!sprite) return button_command_outcome(call, false);
  // `round` takes halves away from zero, so 10.5 gives 11 and -2.5 gives -3. The result is then
  // converted to a whole number, with values outside the range of `i32` held at its ends.
  const i32 x = trunc_sat(std::round(sprite->pos.x));
  const i32 y = trunc_sat(std::round(sprite->pos.y));
  // A negative slot means that the script does not want this coordinate. The two are tested apart,
  // so it can ask for just one.
  if (x_slot >= 0) call.vm.write_temp(static_cast<u32>(x_slot), static_cast<u32>(x));
  if (y_slot >= 0) call.vm.write_temp(static_cast<u32>(y_slot), static_cast<u32>(y));
  TOVA_TRACE("[trace-button] btn_get_pos group={} index={} slots=({},{}) pos=({},{})", group, index,
             x_slot, y_slot, x, y);
  return button_command_outcome(call);
}

ExtcallOutcome btn_set_rect(CallContext& call, Args<6> args) {
  const auto [group, index, width, height, cell_width, cell_height] = args;
  // Looks up one exact button, with no pattern, and does nothing if it is missing. The source
  // rectangle starts at the picture's top left corner, and the size of a cell within it is given
  // separately.
  if (const Button* button = find_in(call.runtime.buttons.buttons, ButtonKey{group, index})) {
    set_sprite_source_rect(call.world.sprites, button->handle, PixelRect{0, 0, width, height});
    set_sprite_cell_size(call.world.sprites, button->handle,
                         {static_cast<u32>(cell_width), static_cast<u32>(cell_height)});
  }
  return Continue{};
}

ExtcallOutcome btn_set_toggle(CallContext& call, Args<3> args) {
  constexpr i32 kRowsPerToggle = 3;
  const auto [group, index, toggle] = args;
  ButtonState& state = call.runtime.buttons;
  // The toggle is stored for the whole group, so the last button set decides what `btn_get_toggle`
  // answers. A button that does not exist leaves the stored value alone.
  if (state.buttons.contains({group, index})) state.button_groups[group].toggle = toggle;
  // Each toggle value has three rows of its own, so toggle 0 idles on row 0 and toggle 2 on row 6.
  // The wrapping product keeps a very large toggle from overflowing a signed number, which C++
  // leaves undefined.
  set_idle_row(state, call.world.sprites, {group, index}, wrapping_mul(toggle, kRowsPerToggle));
  TOVA_TRACE("[trace-button] btn_set_toggle group={} index={} toggle={}", group, index, toggle);
  return button_command_outcome(call);
}

// Here the state is the row itself, not multiplied by three as in `btn_set_toggle`. The group's
// stored toggle is not changed, so `btn_get_toggle` goes on answering the earlier value.
ExtcallOutcome btn_set_state(CallContext& call, Args<4> args) {
  const auto [group, index, ctrl, state] = args;
  enable_buttons(call.runtime.buttons, {group, index}, ctrl != 0);
  set_idle_row(call.runtime.buttons, call.world.sprites, {group, index}, state);
  TOVA_TRACE("[trace-button] btn_set_state group={} index={} ctrl={} state={}", group, index, ctrl,
             state);
  return Value{1};
}

ExtcallOutcome btn_set_alpha(CallContext& call, Args<3> args) {
  const auto [group, index, value] = args;
  // Keeps only the low eight bits: 255 stays 255, 256 becomes 0 and -1 becomes 255.
  const auto alpha = static_cast<u8>(value);
  for_each_matching(call.runtime.buttons, {group, index}, [&](ButtonKey, Button& button) {
    // Kept on the button as well as on its sprite, so that `btn_get_alpha` has a value to answer
    // when no sprite is found.
    button.alpha = alpha;
    if (Sprite* sprite = find_sprite(call.world.sprites, button.handle)) sprite->set_alpha(alpha);
  });
  TOVA_TRACE("[trace-button] btn_set_alpha group={} index={} alpha={}", group, index, alpha);
  return button_command_outcome(call);
}

ExtcallOutcome btn_get_alpha(CallContext& call, Args<2> args) {
  const auto [group, index] = args;
  const Button* button = find_in(call.runtime.buttons.buttons, ButtonKey{group, index});
  // A missing button answers 0, the same as one that is wholly transparent.
  if (!button) return Value{0};
  const Sprite* sprite = find_sprite(call.world.sprites, button->handle);
  // The sprite's alpha comes first because it is the one in use; the button's own copy only stands
  // in when there is no sprite.
  return Value{sprite ? sprite->alpha() : button->alpha};
}

// Gives a button a special part in the message window.
ExtcallOutcome btn_expansion(CallContext& call, Args<3> args) {
  // The roles differ in which buttons they accept. Role 1 works only for button 0 of group 0 and
  // role 3 only for button 1 of group 0. Role 2 is noted on the group, and role 4 applies to every
  // button that matches the key. Any other mix changes nothing but is still traced and answered.
  enum Role : i32 { kFirstToggled = 1, kWindowButton = 2, kSecondToggled = 3, kSunken = 4 };
  constexpr i32 kSunkenPriority = -4870;
  const auto [group, index, role] = args;
  ButtonState& state = call.runtime.buttons;
  const FontRegistry& fonts = call.runtime.fonts;
  const ButtonKey key{group, index};
  if (role == kWindowButton) {
    // The budget may refuse a new group record. Then no index is stored, and the text is not
    // marked for another drawing.
    if (ButtonGroup* const record =
            call.world.budget.entry(state.button_groups, group, "error_btn_expansion")) {
      record->expansion_index = index;
      call.runtime.text.dirty = true;
    }
  } else if (role == kSunken && fonts.native_enabled && !fonts.fonts.empty()) {
    // Reached only when native fonts are enabled and at least one font is there; otherwise role 4
    // leaves the priorities as they are.
    for_each_matching(state, key, [&](ButtonKey, const Button& button) {
      set_sprite_priority_base(call.world.sprites, button.handle, kSunkenPriority);
    });
  } else if ((role == kFirstToggled && key == ButtonKey{0, 0}) ||
             (role == kSecondToggled && key == ButtonKey{0, 1})) {
    // The role's number serves as the row: button 0 idles on row 1 and button 1 on row 3.
    set_idle_row(state, call.world.sprites, key, role);
  }
  TOVA_TRACE("[trace-button] btn_expansion mode={} index={} state={}", group, index, role);
  return button_command_outcome(call);
}

// Finds the animation once and then applies its bytes to each matching button. If it cannot be
// found, one warning is logged and no sprite is touched.
void start_animations(World& world, ButtonKey pattern, const std::string& name) {
  const auto asset = find_named_animation(world.resolver, name);
  if (!asset) {
    TOVA_WARN(log::kRuntime,
              "[trace-button] btn_set_anim group={} index={} name={} open failed: {}",
              pattern.group, pattern.index, name, asset.error());
    return;
  }
  for_each_matching(world.runtime.buttons, pattern, [&](ButtonKey, const Button& button) {
    // This `return` leaves only the lambda, so the remaining buttons still get their turn. One
    // that cannot take the animation is logged without stopping the others.
    if (apply_named_animation_property(world.sprites, button.handle, asset->bytes)) return;
    TOVA_WARN(log::kRuntime,
              "[trace-button] btn_set_anim group={} index={} asset={} unsupported named animation",
              pattern.group, pattern.index, asset->name);
  });
}

// Without an animation, the play flag is a row to show.
ExtcallOutcome btn_set_anim(CallContext& call, Args<4> args) {
  const auto [group, index, resource, flag] = args;
  // A plain copy for the lambda below to capture.
  const i32 play_flag = flag;
  const auto name = call.strings().resolve_resource_name(static_cast<u32>(resource));
  bool found = false;
  // Records the animation and the play flag on every match before any animation starts. If the
  // resource did not resolve, `name` is empty: it clears the button's earlier animation name, and
  // a play flag of 2 shows row 2 at once.
  for_each_matching(call.runtime.buttons, {group, index}, [&](ButtonKey, Button& button) {
    found = true;
    button.anim_resource = name;
    button.play_flag = static_cast<u32>(play_flag);
    if (!name) select_sprite_cell(call.world.sprites, button.handle, 0, play_flag);
  });
  // Waits until the loop has run, so that a pattern that matches no button does not cost a search
  // for the file.
  if (found && name) start_animations(call.world, {group, index}, *name);
  TOVA_TRACE("[trace-button] btn_set_anim group={} index={} anim_value={} name={} play_flag={}{}",
             group, index, resource, debug_text(name), play_flag, found ? "" : " missing_entry");
  return button_command_outcome(call);
}

// Undoes `btn_set_anim` for one exact button: forgets the name and the flag and removes the motion
// kept under its sprite's handle. A missing button is passed over.
ExtcallOutcome btn_anim_clear(CallContext& call, Args<2> args) {
  const auto [group, index] = args;
  if (Button* button = find_in(call.runtime.buttons.buttons, ButtonKey{group, index})) {
    button->anim_resource.reset();
    button->play_flag = 0;
    call.world.sprites.motions.erase(button->handle);
  }
  return Continue{};
}

constexpr Call kRows[] = {
    {4, "btn_hide", pops_or<btn_show_hide<false>, kAnyButton, kAnyButton>},
    {5, "btn_show", pops_or<btn_show_hide<true>, kAnyButton, kAnyButton>},
    {6, "btn_set_pos", pops<4, btn_set_pos>},
    {7, "btn_set_rect", pops<6, btn_set_rect>},
    {13, "btn_set_toggle", pops<3, btn_set_toggle>},
    {14, "btn_get_pos", pops<4, btn_get_pos>},
    {16, "btn_set_alpha_0x", pops<3, btn_set_alpha>},
    {18, "error_btn_expansion", pops<3, btn_expansion>},
    {21, "btn_set_anim", pops<4, btn_set_anim>},
    {24, "btn_anim_clear", pops<2, btn_anim_clear>},
    {29, "btn_set_state", pops<4, btn_set_state>},
    {33, "btn_anime_is_true", unimplemented},
    {34, "btn_anime_get_status", unimplemented},
    {35, "btn_anime_finish", unimplemented},
    {37, "btn_get_alpha_0x", pops<2, btn_get_alpha>},
};

}  // namespace

const CallTable kButtonLookCalls = table_of<call_group::kButton, kRows>;

}  // namespace tova
