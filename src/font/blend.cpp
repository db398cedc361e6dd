#include "font/blend.h"

namespace tova {

void blend_rgba_over(RgbaImage& target, const RgbaImage& source, i64 x, i64 y) {
  const i64 left = std::max<i64>(x, 0);
  const i64 columns = std::min<i64>(x + source.width, target.width) - left;
  const i64 bottom = std::min<i64>(y + source.height, target.height);
  if (columns <= 0) return;
  u8* const pixels = target.pixels.edit().data();
  for (i64 row = std::max<i64>(y, 0); row < bottom; ++row) {
    const u8* from = source.pixel(static_cast<size_t>(left - x), static_cast<size_t>(row - y));
    u8* to = pixels + static_cast<size_t>(row * target.width + left) * kBytesPerPixel;
    for (i64 n = 0; n < columns; ++n, from += kBytesPerPixel, to += kBytesPerPixel) {
      blend_pixel_over(to, from, from[3]);
    }
  }
}

}  // namespace tova
