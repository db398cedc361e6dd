// One sprite as a draw command.
#pragma once

#include "gfx/scene_frame.h"
#include "gfx/sprite_store.h"

namespace tova {

// Nothing when the sprite has no surface or no area. Visibility is for the caller to check.
std::optional<SpriteDraw> emit_sprite_draw(const Sprite& sprite, const SpriteStore& store);

}  // namespace tova
