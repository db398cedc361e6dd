// Writes into a sprite's surface. They clip instead of failing, and whoever else holds the pixels,
// such as a frame or a savepoint, keeps the old ones.
#pragma once

#include <string_view>

#include "gfx/sprite_store.h"

namespace tova {

struct CopyRegion {
  Vec2i dst;
  Vec2i src;
  PixelSize size;
};

enum class CopyMode : u8 {
  Replace,
  BlendColor,  // keeps the destination's alpha; any other number does the same
  AlphaOver,
};

// These four give false when nothing is left after clipping, or without the sprite.
bool copy_image_rect_into_surface(SpriteSurface& surface, RgbaImage image, CopyRegion region,
                                  CopyMode mode);
bool copy_image_into_sprite(SpriteStore& store, SpriteHandle handle, const RgbaImage& image,
                            CopyRegion region, CopyMode mode);
bool copy_surface_rect_to_sprite(SpriteStore& store, SpriteHandle dst, SpriteHandle src,
                                 CopyRegion region, CopyMode mode);

// Multiplies the target's alpha by the mask's blue channel.
bool apply_sprite_mask(SpriteStore& store, SpriteHandle target, SpriteHandle mask,
                       CopyRegion region);

// `color` is 0xAARRGGBB. The whole surface when `rect` is absent.
bool paint_sprite_rect(SpriteStore& store, SpriteHandle handle, u32 color,
                       std::optional<PixelRect> rect);

// A picture of one colour, 0xAARRGGBB, or nothing when the size is not valid.
std::optional<RgbaImage> solid_image(i64 width, i64 height, u32 color);

// Reads a colour written as "#", an optional "0x", and leading hexadecimal digits.
std::optional<u32> sprite_surface_bytes(std::string_view text);

}  // namespace tova
