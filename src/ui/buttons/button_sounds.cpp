#include "ui/buttons/button_sounds.h"

namespace tova {

void start_button_click(const ButtonContext& context, ButtonKey key) {
  context.state.hit_targets[key.group] = {key.index, false};
}

std::optional<i32> take_hit_target(const ButtonContext& context, i32 group) {
  ButtonState& state = context.state;
  HitTarget* target = find_in(state.hit_targets, group);
  if (!target) return std::nullopt;
  const ButtonKey key{group, target->index};
  if (target->armed) {
    start_button_click(context, key);
    return std::nullopt;
  }
  state.hit_targets.erase(group);
  return state.buttons.contains(key) ? std::optional(key.index) : std::nullopt;
}

void step_hover_sound(const ButtonContext& context, i32 group, std::optional<i32> hovered) {
  auto& last_sounded = context.state.clicked_by_group;
  if (hovered == value_in(last_sounded, group)) return;
  if (!hovered) {
    last_sounded.erase(group);
    return;
  }
  last_sounded[group] = *hovered;
}

}  // namespace tova
