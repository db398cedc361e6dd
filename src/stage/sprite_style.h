// What the image index, graphic.dat, says about a picture beyond the name of its file.
#pragma once

#include <string>
#include <string_view>

#include "assets/graphic_index.h"
#include "gfx/sprite.h"

namespace tova {

// The entry's image file, or `name` when there is no entry or it names none.
std::string indexed_image_name(const GraphicEntry* entry, std::string_view name);

// Applies the entry's priority steps, offset, scale and tint to a sprite that is about to be made.
void apply_sprite_style_override(SpriteInit& init, const GraphicEntry& entry);

}  // namespace tova
