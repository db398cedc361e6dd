/*
 * Runs one step of button input: it finds what lies under the cursor in each group, turns presses
 * or releases into clicks, queues the script points for entering, leaving and clicking, and picks
 * the sheet row each button shows. A click is started in one pass and delivered in a later one,
 * waiting in `hit_targets` meanwhile. The ButtonPass methods share the hits, the click and the
 * result, so their order in run() matters. Scripts that poll a single group take a separate,
 * shorter path built on the same helpers.
 */
#include "ui/buttons/button_pass.h"

#include "base/arithmetic.h"
#include "base/log.h"
#include "gfx/sprite_ops.h"
#include "ui/buttons/button_geometry.h"
#include "ui/buttons/button_ops.h"
#include "ui/buttons/button_slider.h"
#include "ui/buttons/button_sounds.h"
#include "ui/buttons/shortcut_slots.h"

namespace tova {
namespace {

using key_bit::kMouseLeft;

// Rows of a button's sheet, counted from its idle row.
enum class Look : i32 { Idle, Hovered, Pressed };

// What one group has under the cursor.
struct GroupHit {
  // Needs `index` to be set.
  ButtonKey key() const { return {group, *index}; }

  i32 group = 0;
  std::optional<i32> index;
};

GroupHit hit_group(const ButtonContext& context, const InputState& input, i32 group) {
  const auto key =
      hit_test_buttons(context.state, context.sprites, context.assets, input.cursor(), group, true);
  return {group, key ? std::optional(key->index) : std::nullopt};
}

// Every group that has a record or a button, in order.
std::vector<i32> all_groups(const ButtonState& state) {
  std::vector<i32> groups;
  for (const auto& [group, record] : state.button_groups) groups.push_back(group);
  for (auto next = state.buttons.begin(); next != state.buttons.end();) {
    const i32 group = next->first.group;
    if (!state.button_groups.contains(group)) groups.push_back(group);
    // Jumps past the last possible index of the group, so each group is visited once: {1, 0}, {1,
    // 4}, {3, 2} gives 1, then 3.
    next = state.buttons.upper_bound({group, std::numeric_limits<i32>::max()});
  }
  // Groups that have only buttons were added after those with records, so a record for 2 and
  // buttons in 1 give 2, 1 until sorted. find_hits and show_looks need ascending order.
  std::ranges::sort(groups);
  return groups;
}

// In push mode.
bool button_reacts(const ButtonState& state, const InputState& input, const GroupHit& hit) {
  const Button* button = hit.index ? find_in(state.buttons, hit.key()) : nullptr;
  if (!button) return false;
  // The push flag wins: with both flags set, a held mouse button does not repeat the click.
  if (button->entry_flag & button_flag::kOnPush) return input.pushed(kMouseLeft);
  return (button->entry_flag & button_flag::kOnRepeat) &&
         (input.pushed(kMouseLeft) || input.repeated(kMouseLeft));
}

// In release mode, a group waits for the release as long as the held cursor is on its buttons.
void follow_held_cursor(ButtonState& state, const GroupHit& hit) {
  if (hit.index) {
    // The latest button replaces the earlier one, so sliding within a group keeps it waiting.
    state.release_wait[hit.group] = *hit.index;
  } else {
    state.release_wait.erase(hit.group);
  }
}

void show_look(SpriteStore& sprites, const Button& button, Look look) {
  // With an idle row of 3, the hovered look is row 4 and the pressed look row 5.
  select_sprite_cell(sprites, button.handle, 0,
                     wrapping_add(button.toggle, static_cast<i32>(look)));
}

bool is_seen(const Sprite* sprite) { return sprite && sprite->visible && sprite->alpha() != 0; }

// Whether the point is on the handle that opens the bar, or on the one that closes it.
bool is_on_base_bar_handle(const ButtonState& state, const SpriteStore& sprites, Vec2i point) {
  constexpr i32 kClosingHandleHeight = 40;
  const auto bar = find_base_bar(state, sprites);
  if (!bar) return false;
  if (!state.base_bar_open) {
    const Sprite* closed = find_sprite(sprites, bar->closed);
    return is_seen(closed) && drawn_bounds(*closed).contains(point);
  }
  // find_base_bar has already made sure that this sprite exists; the closed one above may be
  // missing, which is_seen covers.
  const Sprite& open = *find_sprite(sprites, bar->open);
  PixelRect handle = drawn_bounds(open);
  // Only the top strip closes the open bar: a top of 100 gives a bottom of 140, and clicks below
  // it go on to the buttons there.
  handle.bottom = saturating_add(handle.top, kClosingHandleHeight);
  return open.visible && handle.contains(point);
}

void expire_group_locks(ButtonState& state, u32 now_ms) {
  for (auto& [number, record] : state.button_groups) {
    if (!record.locked || record.lock_duration_ms == 0) continue;
    // Unsigned subtraction stays right when the clock wraps: a start of 0xFFFFFFF0 and a time of
    // 0x10 give 32 ms.
    if (now_ms - record.lock_start_ms < record.lock_duration_ms) continue;
    record.locked = false;
    for (auto& [key, button] : state.buttons) {
      if (key.group == number) button.locked = false;
    }
  }
}

class ButtonPass {
 public:
  ButtonPass(const ButtonContext& context, const InputState& input, bool skipping)
      : context_(context), state_(context.state), input_(input), skipping_(skipping) {}

  // Delivery comes first, so a group whose click has just been handed out can be hit again in this
  // pass. A click on the bar's handle ends the pass, and so never reaches a button beneath it.
  ButtonPassResult run() {
    deliver_pending_clicks();
    if (toggle_base_bar()) return result_;
    find_hits();
    take_click();
    follow_hover();
    fire_shortcut_slot();
    show_looks();
    return result_;
  }

 private:
  void arm_input_lock(u32 duration_ms) {
    // While skipping, no input lock is armed, so callbacks and clicks do not hold up the next
    // pass.
    if (!skipping_) state_.input_lock.arm(context_.now_ms, duration_ms);
  }

  void deliver_pending_clicks() {
    for (auto next = state_.hit_targets.begin(); next != state_.hit_targets.end();) {
      const i32 group = (next++)->first;  // delivering erases the entry
      // The click of a locked group is kept, not dropped, and goes out once the group is unlocked.
      if (state_.is_group_locked(group)) continue;
      if (const auto index = take_hit_target(context_, group)) deliver({group, *index});
    }
    result_.click_held = !state_.hit_targets.empty();
  }

  void deliver(ButtonKey key) {
    if (const auto point = state_.buttons.at(key).gosub_point) {
      // Queues the leave point ahead of the click's own point and clears the hover mark, so the
      // button can be entered anew afterwards.
      leave_hovered_button(state_, context_.callbacks, key.group);
      state_.button_groups[key.group].push_index = key.index;
      context_.callbacks.push(static_cast<u32>(*point));
      TOVA_TRACE("[trace-button] queued gosub for group={} index={} -> point[{}]", key.group,
                 key.index, *point);
    }
    // A button without a point still counts as clicked, and arms the lock just the same.
    result_.click_delivered = true;
    arm_input_lock(InputLock::kAfterClickMs);
  }

  bool toggle_base_bar() {
    result_.base_bar_toggled = input_.pushed(kMouseLeft) &&
                               is_on_base_bar_handle(state_, context_.sprites, input_.cursor());
    state_.base_bar_open ^= result_.base_bar_toggled;
    return result_.base_bar_toggled;
  }

  void find_hits() {
    for (const i32 group : all_groups(state_)) {
      // Groups left out here can neither be clicked nor hovered in this pass, and their hover
      // marks stay as they are.
      if (state_.is_group_locked(group) || state_.hit_targets.contains(group)) continue;
      hits_.push_back(hit_group(context_, input_, group));
      if (hits_.back().index && input_.pushed(kMouseLeft)) pressed_on_button_ = true;
    }
    // In release mode the press is not a click yet, but the caller is told that a button holds it.
    if (pressed_on_button_ && state_.release_mode) result_.click_held = true;
  }

  std::optional<ButtonKey> first_hit(auto is_clicked) const {
    // Hits are in group order, so where groups overlap the lowest number wins; priority decides
    // only within a group. The predicate must reject hits without an index, because key() reads
    // it.
    const auto hit = std::ranges::find_if(hits_, is_clicked);
    return hit == hits_.end() ? std::nullopt : std::optional(hit->key());
  }

  std::optional<ButtonKey> find_click() {
    if (!state_.release_mode) {
      return first_hit([&](const GroupHit& hit) { return button_reacts(state_, input_, hit); });
    }
    if (input_.is_down(kMouseLeft)) {
      for (const GroupHit& hit : hits_) follow_held_cursor(state_, hit);
      return std::nullopt;
    }
    // Empties the waits of all groups on the first pass with the button up, so one release gives
    // at most one click. Only the group is compared: held on {1, 2}, moved to {1, 5} and let go
    // there, the click is {1, 5}.
    const auto waiting = std::exchange(state_.release_wait, {});
    return first_hit([&](const GroupHit& hit) { return hit.index && waiting.contains(hit.group); });
  }

  void take_click() {
    // While any group still has a pending click, no new one is taken, not even in another group.
    if (state_.hit_targets.empty()) clicked_ = find_click();
    if (!clicked_) return;
    state_.clicked_by_group[clicked_->group] = clicked_->index;
    start_button_click(context_, *clicked_);
    TOVA_TRACE("[trace-button] pending group={} index={} release={} pos=({},{})", clicked_->group,
               clicked_->index, state_.release_mode, input_.cursor_x, input_.cursor_y);
    result_.click_held = true;
  }

  void follow_hover() {
    for (const GroupHit& hit : hits_) {
      // The clicked group keeps its hover mark for now; deliver() queues its leave point.
      if (clicked_ && clicked_->group == hit.group) continue;
      step_hover_sound(context_, hit.group, hit.index);
      // A button without an enter point is never marked, so it gets past this check each pass, but
      // then nothing is left or entered and no lock is armed.
      if (hit.index == value_in(state_.onmouse_by_group, hit.group)) continue;
      // Leaving goes first, so that moving from one button to the next queues the old one's leave
      // point before the new one's enter point.
      const bool left = leave_hovered_button(state_, context_.callbacks, hit.group);
      const bool entered = hit.index && enter_button(hit.key());
      if (left || entered) arm_input_lock(InputLock::kAfterCallbackMs);
    }
  }

  // Only a button with an enter point counts as entered, and so is ever left.
  bool enter_button(ButtonKey key) {
    const Button* button = find_in(state_.buttons, key);
    if (!button || !button->onmouse_point) return false;
    state_.onmouse_by_group[key.group] = key.index;
    state_.button_groups[key.group].onmouse_index = key.index;
    context_.callbacks.push(static_cast<u32>(*button->onmouse_point));
    return true;
  }

  void fire_shortcut_slot() {
    // Runs after clicks and hovering so that it sees a lock armed earlier in this same pass: one
    // callback from a hover or a click keeps the shortcut from firing as well.
    if (!state_.hit_targets.empty() || state_.input_lock.active) return;
    const auto fired = find_shortcut_slot(context_, input_, pressed_on_button_);
    if (!fired) return;
    arm_input_lock(InputLock::kAfterCallbackMs);
    context_.callbacks.push(static_cast<u32>(fired->point));
    TOVA_TRACE("[trace-system-button] shortcut slot={} -> queued gosub point[{}] pos=({},{})",
               fired->slot, fired->point, input_.cursor_x, input_.cursor_y);
    switch (fired->trigger) {
      case FiredShortcut::Trigger::MousePush: result_.consumed = true; break;
      case FiredShortcut::Trigger::MouseRelease: result_.release_shortcut = true; break;
      case FiredShortcut::Trigger::Other: result_.click_delivered = true; break;
    }
  }

  void show_looks() {
    // Touch style ignores the flag, so there even these buttons show that they are touched.
    const u32 keeps_cell = is_touch_style(state_, context_.assets) ? 0 : button_flag::kKeepsCell;
    auto hit = hits_.begin();  // both run in the order of their groups
    for (const auto& [key, button] : state_.buttons) {
      // Skipped buttons keep the cell they last showed.
      if (!button.visible || !button.enabled || button.locked) continue;
      if (button.entry_flag & keeps_cell) continue;
      if (!is_seen(find_sprite(context_.sprites, button.handle))) continue;
      while (hit != hits_.end() && hit->group < key.group) ++hit;
      // A group without a hit entry stops at the next higher one and compares unequal: with hits
      // for 1 and 4, a button of group 3 is simply idle.
      const bool hovered = hit != hits_.end() && hit->index && hit->key() == key;
      const Look unpressed = hovered ? Look::Hovered : Look::Idle;
      show_look(context_.sprites, button, key == clicked_ ? Look::Pressed : unpressed);
    }
  }

  // Held by reference, so the context and the input must outlive the pass; update_buttons_input
  // uses it within a single expression.
  const ButtonContext& context_;
  ButtonState& state_;
  const InputState& input_;
  const bool skipping_;

  std::vector<GroupHit> hits_;  // of the groups that can react
  bool pressed_on_button_ = false;
  std::optional<ButtonKey> clicked_;
  ButtonPassResult result_;
};

}  // namespace

ButtonPassResult update_buttons_input(const ButtonContext& context, const InputState& input,
                                      bool skipping) {
  ButtonState& state = context.state;
  // Ending slides and the input lock come before the suspension check, so both go on while buttons
  // are suspended; group locks wait.
  end_released_slides(state, input);
  state.input_lock.expire(context.now_ms);
  if (state.buttons_suspended != 0) return {};
  ButtonPassResult result;
  if (!state.input_lock.active) result = ButtonPass(context, input, skipping).run();
  // Runs even when the input lock kept the pass from running. As it comes after the pass, a group
  // whose time is up reacts from the next call on.
  expire_group_locks(state, context.now_ms);
  return result;
}

bool poll_button_group(const ButtonContext& context, const InputState& input, i32 group) {
  ButtonState& state = context.state;
  // The only way to a true result: a click found further down is merely started, and a later poll
  // reports it.
  if (state.hit_targets.contains(group)) return take_hit_target(context, group).has_value();

  const GroupHit hit = hit_group(context, input, group);
  bool clicked = false;
  if (!state.release_mode) {
    clicked = button_reacts(state, input, hit);
  } else if (input.is_down(kMouseLeft)) {
    follow_held_cursor(state, hit);
  } else {
    // The erase must stand first: behind `hit.index` it would be skipped when the mouse is let go
    // off the buttons, and the stale wait could turn a later hover into a click.
    clicked = state.release_wait.erase(group) > 0 && hit.index;
  }

  const Look touched = clicked ? Look::Pressed : Look::Hovered;
  for_each_matching(state, {group, kAnyButton}, [&](ButtonKey key, const Button& button) {
    if (!button.enabled || (button.entry_flag & button_flag::kKeepsCell)) return;
    show_look(context.sprites, button, key.index == hit.index ? touched : Look::Idle);
  });
  if (clicked) {
    start_button_click(context, hit.key());
  } else {
    step_hover_sound(context, group, hit.index);
  }
  return false;
}

}  // namespace tova
