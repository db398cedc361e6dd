/*
 * Decides which buttons show along with the message window. `find_voice_button` picks the window's
 * own button, `update_voice_button` sets its state from the line's voice id, and
 * `sync_text_window_buttons` writes visibility for the menu bar and then for that button. The sync
 * reads the button's enabled flag and the text sprite's visible flag as they stand, so a change to
 * either counts only if it is made before.
 */
#include "ui/message/window_buttons.h"

#include "base/ascii.h"
#include "gfx/sprite_ops.h"
#include "ui/buttons/button_geometry.h"
#include "ui/message/display_text.h"

namespace tova {
namespace {

constexpr ButtonKey kMenuBar{0, kAnyButton};
constexpr i32 kDisabledRow = 3;

bool is_quick_button(const Button& button) {
  return equals_ignoring_case(button.name, "main_btn_qsave") ||
         equals_ignoring_case(button.name, "main_btn_qload");
}

// How far the script has faded the bar in.
u8 menu_bar_alpha(const ButtonState& state, const SpriteStore& sprites) {
  // The strongest alpha among the bar's visible, enabled buttons: 60 and 128 give 128. The quick
  // buttons are passed over because they borrow this value, and 0 means that nothing of the bar
  // has faded in.
  u8 alpha = 0;
  for_each_matching(state, kMenuBar, [&](ButtonKey, const Button& button) {
    if (!button.visible || !button.enabled || is_quick_button(button)) return;
    if (const Sprite* sprite = find_sprite(sprites, button.handle)) {
      alpha = std::max(alpha, sprite->alpha());
    }
  });
  return alpha;
}

bool shows_on_bar(const Button& button, const Sprite& sprite, const BaseBar& bar, bool bar_open) {
  // The two handles of the bar itself swap with its state. Other buttons left of `open_x` stay
  // when it is closed: with 900, a button at 100 remains and one at 950 goes.
  if (button.handle == bar.closed) return !bar_open;
  if (button.handle == bar.open) return bar_open;
  return button.enabled && (bar_open || drawn_origin(sprite).x < bar.open_x);
}

bool is_window_shown(const TextLayer& text, const SpriteStore& sprites) {
  const Sprite* const sprite = text.sprite ? find_sprite(sprites, *text.sprite) : nullptr;
  return text.initialized && text.visible && sprite != nullptr && sprite->visible;
}

}  // namespace

std::optional<ButtonKey> find_voice_button(const TextLayer& text, const ButtonState& state) {
  const auto group = static_cast<i32>(text.text_button);
  const ButtonGroup* const record = find_in(state.button_groups, group);
  // A recorded expansion index settles the matter: if that button does not exist, the name is not
  // tried.
  if (record != nullptr && record->expansion_index) {
    const ButtonKey key{group, *record->expansion_index};
    return state.buttons.contains(key) ? std::optional(key) : std::nullopt;
  }
  std::optional<ButtonKey> found;
  for_each_matching(state, {group, kAnyButton}, [&](ButtonKey key, const Button& button) {
    // The first match in the order of iteration wins. Comparing the group again keeps out other
    // groups should the number act as a wildcard.
    if (found || key.group != group) return;
    if (equals_ignoring_case(button.name, "main_btn_voice")) found = key;
  });
  return found;
}

void update_voice_button(const TextLayer& text, ButtonState& state, SpriteStore& sprites) {
  const auto key = find_voice_button(text, state);
  if (!key) return;
  Button& button = state.buttons.at(*key);
  const bool voiced = !names_nothing(text.args.voice_or_aux_id);
  const i32 row = voiced ? 0 : kDisabledRow;
  // Both must match before the work is skipped, since either can differ alone.
  if (button.toggle == row && button.enabled == voiced) return;
  button.toggle = row;
  button.enabled = voiced;
  select_sprite_cell(sprites, button.handle, 0, row);
}

void sync_text_window_buttons(const TextLayer& text, const ButtonState& state, bool history_open,
                              SpriteStore& sprites) {
  if (state.buttons.empty()) return;
  const bool shown = !history_open && is_window_shown(text, sprites);
  const std::optional<ButtonKey> window_button = find_voice_button(text, state);
  const std::optional<BaseBar> bar = find_base_bar(state, sprites);

  for_each_matching(state, kMenuBar, [&](ButtonKey key, const Button& button) {
    const Sprite* const sprite = find_sprite(sprites, button.handle);
    // The window's button has a rule of its own below, which applies even when it belongs to group
    // 0.
    if (sprite == nullptr || key == window_button) return;
    bool wanted = bar ? shows_on_bar(button, *sprite, *bar, state.base_bar_open) : button.enabled;
    if (!bar && button.alpha == 0 && is_quick_button(button)) {
      // Scripts leave these two out of the bar's fades.
      const u8 alpha = menu_bar_alpha(state, sprites);
      set_sprite_alpha(sprites, button.handle, alpha);
      // Until another button of the bar has some alpha, these two stay hidden.
      wanted = wanted && alpha != 0;
    }
    set_sprite_visible(sprites, button.handle, shown && button.visible && wanted);
  });

  if (!window_button) return;
  // The key was found in `state.buttons`, which has not changed since, so `at` finds it.
  const Button& button = state.buttons.at(*window_button);
  // A disabled button still shows, greyed, while there is a name sprite; without one it is hidden.
  set_sprite_visible(sprites, button.handle,
                     shown && button.visible && (text.name_sprite || button.enabled));
}

}  // namespace tova
