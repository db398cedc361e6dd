// One frame of the player's choosing, with the mouse or the cursor keys.
#pragma once

#include "gfx/sprite_store.h"
#include "ui/input/input_state.h"
#include "ui/select/select_state.h"

namespace tova {

// Highlights the options under the cursor and gives this poll's half of `reaction`, for the caller
// to store. Gives nothing when the frame was spent on moving the keyboard's cursor.
std::optional<u32> poll_select(SelectState& state, SpriteStore& sprites, const InputState& input,
                               bool release_mode);

}  // namespace tova
