// Putting drawn text over other pixels, with straight alpha on both sides.
#pragma once

#include <algorithm>

#include "base/image.h"

namespace tova {

// `source` gives the colour; its own alpha is not read.
inline void blend_pixel_over(u8* target, const u8* source, u32 alpha) {
  if (alpha == 0) return;
  const u32 behind = (255 - alpha) * target[3];
  if (behind == 0) {
    std::copy_n(source, 3, target);
    target[3] = static_cast<u8>(alpha);
    return;
  }
  const u32 out_alpha = alpha + (behind + 127) / 255;
  for (int channel = 0; channel < 3; ++channel) {
    const u32 sum = source[channel] * alpha + (target[channel] * behind + 127) / 255;
    target[channel] = static_cast<u8>(std::min<u32>((sum + out_alpha / 2) / out_alpha, 255));
  }
  target[3] = static_cast<u8>(out_alpha);
}

// `count` pixels of a row, each by its own alpha, byte for byte as `blend_pixel_over` one at a
// time. Drawn text is mostly clear and its ink mostly opaque, so clear stretches are passed over a
// few pixels at a time and an opaque pixel, or one over a clear target, is copied whole.
void blend_row_over(u8* target, const u8* source, size_t count);

// The part of a target that a blend may change: right and bottom exclusive.
struct BlendArea {
  i64 left = 0;
  i64 top = 0;
  i64 right = 0;
  i64 bottom = 0;
};

// What falls outside the target, or outside `within`, is left out.
void blend_rgba_over(RgbaImage& target, const RgbaImage& source, i64 x, i64 y, BlendArea within);

inline void blend_rgba_over(RgbaImage& target, const RgbaImage& source, i64 x, i64 y) {
  blend_rgba_over(target, source, x, y, {0, 0, target.width, target.height});
}

}  // namespace tova
