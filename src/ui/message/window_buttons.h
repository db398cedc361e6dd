// The menu bar, which is button group 0, and the window's own button for the line's voice come and
// go with the message window.
#pragma once

#include "gfx/sprite_store.h"
#include "ui/buttons/button_state.h"
#include "ui/message/text_layer.h"

namespace tova {

// The expansion button of the group that the script named, else that group's "main_btn_voice".
std::optional<ButtonKey> find_voice_button(const TextLayer& text, const ButtonState& state);

// Greys the window's button out for a line without a voice.
void update_voice_button(const TextLayer& text, ButtonState& state, SpriteStore& sprites);

// Sets the sprites' visible flags afresh. The history window covers the message window.
void sync_text_window_buttons(const TextLayer& text, const ButtonState& state, bool history_open,
                              SpriteStore& sprites);

}  // namespace tova
