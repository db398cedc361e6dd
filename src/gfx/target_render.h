// Composes sprites off screen and writes the result into another sprite's surface. The result is a
// picture of the scene, held against the pictures bound as the surfaces are.
#pragma once

#include "gfx/sprite_store.h"

namespace tova {

// Draws the sprites of `target_list`, hidden ones too, into the store's target result. A picture
// that the pictures bound has no room for is refused, with one warning as "{what} of a WxH picture
// is refused: ..." until the bound next grants, and leaves no result: false.
bool render_target_sprites(SpriteStore& store, std::string_view what);

// Centres the last result in the parent's surface, when it fits. False without such a sprite, and
// when the parent's pixels, which another surface of the scene shares, cannot be copied within the
// pictures bound (warned of as `admits_pixel_edit` does); it is then left as it is.
bool commit_target_render(SpriteStore& store, SpriteHandle parent, std::string_view what);

// Both, as the script's call asks: the render's picture and the copy that the commit makes are
// asked of the pictures bound together, refused with one warning. False as either is.
bool run_target_render(SpriteStore& store, SpriteHandle parent, std::string_view what);

// Makes `result`, from a loaded game, the last result, unless the pictures bound has no room for
// it, which is warned of once as any refused picture is, and leaves none.
void restore_target_result(SpriteStore& store, std::optional<RgbaImage> result);

}  // namespace tova
