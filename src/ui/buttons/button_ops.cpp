/*
 * Changes buttons in bulk by pattern and keeps the state's parallel tables in step with them:
 * sprites, pending clicks, hover and click marks, group records and sounds. A button's entry holds
 * the handle of its sprite, so the sprite is removed while the entry or a copy of it is still at
 * hand. The ways of removing differ in what else they take along: releasing queues leave points
 * and spares the groups, while clearing queues none and takes the groups' records too.
 */
#include "ui/buttons/button_ops.h"

#include "base/arithmetic.h"
#include "base/log.h"
#include "gfx/sprite_ops.h"

namespace tova {
namespace {

template <typename Value>
void erase_groups(std::map<i32, Value>& by_group, i32 group) {
  std::erase_if(by_group, [&](const auto& entry) { return matches_pattern(entry.first, group); });
}

void remove_buttons(ButtonState& state, SpriteStore& sprites, ButtonKey pattern) {
  // These two tables map a group to one button, so the full key is put together before it is
  // compared with the pattern.
  std::erase_if(state.release_wait, [&](const auto& entry) {
    return ButtonKey{entry.first, entry.second}.matches(pattern);
  });
  std::erase_if(state.hit_targets, [&](const auto& entry) {
    return ButtonKey{entry.first, entry.second.index}.matches(pattern);
  });
  // The bar's buttons live in group 0, so it folds in when that whole group goes or the pattern
  // spans all groups: {0, -1} closes it, {0, 3} does not.
  if (pattern.group < 0 || (pattern.group == 0 && pattern.index < 0)) state.base_bar_open = false;

  for_each_matching(state, pattern, [&](ButtonKey, const Button& button) {
    remove_sprite(sprites, button.handle);
  });
  std::erase_if(state.buttons, [&](const auto& entry) { return entry.first.matches(pattern); });
}

void lock_buttons(ButtonState& state, i32 group, bool locked) {
  for_each_matching(state, {group, kAnyButton},
                    [&](ButtonKey, Button& button) { button.locked = locked; });
}

}  // namespace

void show_buttons(ButtonState& state, SpriteStore& sprites, ButtonKey pattern, bool shown) {
  for_each_matching(state, pattern, [&](ButtonKey, Button& button) {
    button.visible = shown;
    set_sprite_visible(sprites, button.handle, shown);
  });
}

void enable_buttons(ButtonState& state, ButtonKey pattern, bool enabled) {
  for_each_matching(state, pattern, [&](ButtonKey, Button& button) { button.enabled = enabled; });
}

void move_buttons(ButtonState& state, SpriteStore& sprites, ButtonKey pattern, Vec2i pos) {
  for_each_matching(state, pattern, [&](ButtonKey, Button& button) {
    button.pos = pos;
    place_button(sprites, button);
  });
}

void place_button(SpriteStore& sprites, const Button& button) {
  // The offset is added only on the way to the sprite and button.pos stays without it, so placing
  // twice does not shift the button: 100 with an offset of -4 gives 96 each time.
  set_pos_cancel_motion(sprites, button.handle, wrapping_add(button.pos.x, button.sprite_offset.x),
                        wrapping_add(button.pos.y, button.sprite_offset.y), 0);
}

void set_idle_row(ButtonState& state, SpriteStore& sprites, ButtonKey pattern, i32 row) {
  for_each_matching(state, pattern, [&](ButtonKey, Button& button) {
    button.toggle = row;
    select_sprite_cell(sprites, button.handle, 0, row);
  });
}

void lock_button_group(ButtonState& state, i32 group, u32 now_ms, u32 duration_ms) {
  for (auto& [number, record] : state.button_groups) {
    // Only existing records are changed. A group without one gets no timer, so expire_group_locks
    // does not free its buttons. A duration of 0 also holds until an explicit unlock.
    if (!matches_pattern(number, group)) continue;
    record.locked = true;
    record.lock_start_ms = now_ms;
    record.lock_duration_ms = duration_ms;
  }
  // The buttons carry their own copy of the lock, which is what the hit test reads, so the records
  // and the buttons must change together.
  lock_buttons(state, group, true);
}

void unlock_button_group(ButtonState& state, i32 group) {
  for (auto& [number, record] : state.button_groups) {
    if (matches_pattern(number, group)) record.locked = false;
  }
  lock_buttons(state, group, false);
}

bool leave_hovered_button(ButtonState& state, CallbackRing& callbacks, i32 group) {
  const auto index = take_from(state.onmouse_by_group, group);
  if (!index) return false;
  // Recorded even when the button is gone or has no leave point; the group gets a record here if
  // it had none.
  state.button_groups[group].offmouse_index = *index;
  const Button* button = find_in(state.buttons, ButtonKey{group, *index});
  if (!button || !button->offmouse_point) return false;
  callbacks.push(static_cast<u32>(*button->offmouse_point));
  return true;
}

void release_buttons(ButtonState& state, SpriteStore& sprites, CallbackRing& callbacks,
                     ButtonKey pattern) {
  // A copy, because leave_hovered_button erases from the original while this loop runs.
  const auto hovered = state.onmouse_by_group;
  for (const auto& [group, index] : hovered) {
    if (ButtonKey{group, index}.matches(pattern)) leave_hovered_button(state, callbacks, group);
  }
  // Must come after the leave points are queued, as those are read from the buttons removed here.
  remove_buttons(state, sprites, pattern);
}

void remove_button(ButtonState& state, SpriteStore& sprites, ButtonKey key) {
  if (const auto button = take_from(state.buttons, key)) remove_sprite(sprites, button->handle);
  state.button_attachments.erase(key);
  for (auto* marks : {&state.onmouse_by_group, &state.clicked_by_group, &state.release_wait}) {
    // Each group has at most one mark per table, and it may name a sibling: with {2, 5} hovered,
    // removing {2, 3} leaves the mark alone.
    if (value_in(*marks, key.group) == key.index) marks->erase(key.group);
  }
  const HitTarget* const pending = find_in(state.hit_targets, key.group);
  if (pending && pending->index == key.index) state.hit_targets.erase(key.group);
}

void clear_button_group(ButtonState& state, SpriteStore& sprites, i32 group) {
  std::erase_if(state.button_attachments,
                [&](const auto& entry) { return matches_pattern(entry.first.group, group); });
  retire_group_sounds(state, group);
  erase_groups(state.onmouse_by_group, group);
  erase_groups(state.clicked_by_group, group);
  erase_groups(state.button_groups, group);
  std::erase_if(state.sliding_groups, [&](i32 number) { return matches_pattern(number, group); });
  remove_buttons(state, sprites, {group, kAnyButton});
}

void clear_all_buttons(ButtonState& state, SpriteStore& sprites) {
  // Taken before clearing, when there is still something to see, so that clearing an empty state
  // stays out of the trace.
  const bool had_any = !state.buttons.empty() || !state.button_groups.empty();
  clear_button_group(state, sprites, kAnyButton);
  if (had_any) TOVA_TRACE("[trace-button] clear_all_buttons");
}

void retire_group_sounds(ButtonState& state, i32 group) {
  for (const auto& [number, sounds] : state.button_sounds) {
    // The sounds are handed over before their entries are erased below; the other way round they
    // would be lost to the frame that releases them.
    if (matches_pattern(number, group)) sounds.append_to(state.released_button_sounds);
  }
  erase_groups(state.button_sounds, group);
}

}  // namespace tova
