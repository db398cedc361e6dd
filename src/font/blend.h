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

// What falls outside the target is left out.
void blend_rgba_over(RgbaImage& target, const RgbaImage& source, i64 x, i64 y);

}  // namespace tova
