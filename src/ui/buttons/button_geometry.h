// Where buttons are on the screen, and which of them lies under a point.
#pragma once

#include "assets/core_assets.h"
#include "gfx/sprite_store.h"
#include "ui/buttons/button_state.h"

namespace tova {

// The sprite of exactly this button, or null.
const Sprite* button_sprite(const ButtonState& state, const SpriteStore& sprites, ButtonKey key);

// Where the sprite's top left corner is drawn, in logical pixels.
Vec2i drawn_origin(const Sprite& sprite);

// That corner with the size of the sprite's source rectangle.
PixelRect drawn_bounds(const Sprite& sprite);

// The strip beside the message window that folds out on a click.
struct BaseBar {
  SpriteHandle closed;  // "main_btn_base0"
  SpriteHandle open;    // "main_btn_base1"
  i32 open_x = 0;
};
std::optional<BaseBar> find_base_bar(const ButtonState& state, const SpriteStore& sprites);

// Games with UTF-16 texts but the older calls were made for a touch screen: in release mode their
// buttons are whole rectangles and always show that they are touched.
inline bool is_touch_style(const ButtonState& state, const CoreAssets& assets) {
  return state.release_mode && assets.modern_profile() && !assets.newer_dialect;
}

// The topmost button of a group, or of all for `kAnyButton`. A disabled one on top gives nothing:
// scripts use such buttons as shields.
std::optional<ButtonKey> hit_test_buttons(const ButtonState& state, const SpriteStore& sprites,
                                          const CoreAssets& assets, Vec2i point, i32 group,
                                          bool respect_lock);

// Logs every button with the reason why it is or is not under the cursor.
void trace_buttons_frame(const ButtonState& state, const SpriteStore& sprites,
                         const CoreAssets& assets, u64 frame_number, Vec2i cursor);

}  // namespace tova
