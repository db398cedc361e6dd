// Scales a picture by picking the nearest pixels.
#pragma once

#include "base/image.h"
#include "gfx/geometry.h"

namespace tova {

// Stretches the whole picture over `size`. At its own size it shares its pixels.
RgbaImage resize_image_nearest(const RgbaImage& image, PixelSize size);

// Scales from the top left by `scale`, in steps of 1/128 pixel, repeating the last row and column.
RgbaImage resize_image_nearest(const RgbaImage& image, PixelSize size, float scale);

// The picture scaled to `reduced` by `scale`, as above, and stretched back over its own size, in
// one pass and byte for byte as the two. Written into `result`, whose pixels are reused where
// nothing else holds them.
void reduce_and_restore_nearest(const RgbaImage& image, PixelSize reduced, float scale,
                                RgbaImage& result);

}  // namespace tova
