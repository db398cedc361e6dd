// Buttons that the script has attached to another of their group, such as a label on a panel.
#pragma once

#include "gfx/sprite_store.h"
#include "ui/buttons/button_state.h"

namespace tova {

// Makes every attached button follow its parent's position, scale and rotation.
void update_child_buttons(ButtonState& state, SpriteStore& sprites);

}  // namespace tova
