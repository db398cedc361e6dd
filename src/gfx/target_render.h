// Composes sprites off screen and writes the result into another sprite's surface.
#pragma once

#include "gfx/sprite_store.h"

namespace tova {

// Draws the sprites of `target_list`, hidden ones too, into `target_result`.
void render_target_sprites(SpriteStore& store);

// Centres the last result in the parent's surface, when it fits. False without such a sprite.
bool commit_target_render(SpriteStore& store, SpriteHandle parent);

}  // namespace tova
