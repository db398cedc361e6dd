// Finds the picture that a script means by a name without an extension.
#pragma once

#include "runtime/world.h"

namespace tova {

struct SpriteResource : ImageAsset {
  std::optional<MSpriteHandle> movie;  // just opened; the image is its first picture
};

// Tries each format of the game's engine generation in turn. A file that cannot be decoded is
// passed over, and its error is the result when nothing better follows.
Result<SpriteResource> find_sprite_resource(World& world, std::string_view name);

}  // namespace tova
