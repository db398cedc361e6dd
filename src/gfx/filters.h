// Recolouring and blurring of a sprite's surface. Filters stack; the first keeps the unfiltered
// pixels, which code 0 brings back.
#pragma once

#include "gfx/sprite_store.h"

namespace tova {

// The code for a script's filter value.
u32 filter_code(i32 value);

// Filters the sprite's pixels, or brings the unfiltered ones back for code 0. A filter copies the
// pixels that it keeps, and is refused, changing nothing, when that copy passes the pictures bound:
// false, with one warning naming `what` until the bound next grants.
bool apply_sprite_filter(SpriteStore& store, SpriteHandle handle, u32 code, std::string_view what);

// What filtering pixels of this size costs, as the bytes that would take as long to touch once: a
// blur reads many neighbours of each pixel.
u64 filter_work_bytes(u32 code, PixelSize size);

// The unfiltered pixels for a save; empty when there are none of the surface's size.
SharedPixels sprite_store_snapshot_entry(const SpriteStore& store, SpriteHandle handle);

// Puts back what a save holds of a sprite's filter. `unfiltered` may be empty.
bool restore_sprite_surface(SpriteStore& store, SpriteHandle handle, u32 filter_kind,
                            SharedPixels unfiltered);

}  // namespace tova
