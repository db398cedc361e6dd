// The small picture of the screen that a save carries.
#pragma once

#include <span>

#include "base/image.h"
#include "gfx/geometry.h"

namespace tova {

inline constexpr size_t kMaxThumbnailBytes = 0x800000;

// The size for what a script or a file asks: a side below 1 counts as the usual one, and a size
// that no slot file could hold as 128 x 72.
PixelSize thumbnail_size(i32 width, i32 height);

// As files hold it, so the size and the pixels need not agree.
struct Thumbnail {
  static Thumbnail of(RgbaImage image) {
    return {static_cast<i32>(image.width), static_cast<i32>(image.height), std::move(image.pixels)};
  }

  bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }

  // A picture of `thumbnail_size`, with the pixels cut or padded to fit.
  RgbaImage image() const;

  bool operator==(const Thumbnail&) const = default;

  i32 width = 0;
  i32 height = 0;
  SharedPixels pixels;
};

struct ThumbnailLayer {
  const RgbaImage& image;
  Vec2i position;  // on the screen
};

// Scales the layers from `screen` to `size` and lays each over those before it, without blending.
Thumbnail compose_thumbnail(std::span<const ThumbnailLayer> layers, PixelSize screen,
                            PixelSize size, bool mosaic);

// Gives each block of 6 x 6 the colour of its top left pixel.
void mosaic_thumbnail(RgbaImage& image);

}  // namespace tova
