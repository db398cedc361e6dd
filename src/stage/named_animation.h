// Named animations: small ".ani" files, each of which starts one tween on a sprite.
#pragma once

#include <string_view>

#include "assets/asset_resolver.h"
#include "gfx/sprite_store.h"

namespace tova {

// Whether the last component of the path is "ani", begins with "ani_" or ends with ".ani".
bool has_ani_extension(std::string_view path);

// Looks the name up as it is, then with ".ani".
Result<Asset, AssetError> find_named_animation(const AssetResolver& resolver,
                                               std::string_view name);

// `record` is the file's content. False when it is of no known form or the sprite does not exist.
bool apply_named_animation_property(SpriteStore& store, SpriteHandle handle, ByteSpan record);

}  // namespace tova
