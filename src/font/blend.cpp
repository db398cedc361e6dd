/*
 * Lays one RGBA image over another by clipping it to the target and the allowed area, then
 * blending what is left row by row.
 */
#include "font/blend.h"

#include <cstring>

#include "base/byte_io.h"

namespace tova {

void blend_row_over(u8* target, const u8* source, size_t count) {
  // The alpha bytes of two pixels read as one little-endian word; two such words joined by OR test
  // four pixels at once.
  constexpr u64 kAlphas = 0xFF000000FF000000;
  constexpr size_t kStride = 4;  // pixels passed over at once
  size_t at = 0;
  while (at < count) {
    // The bound keeps the 16 bytes read inside the row.
    while (at + kStride <= count) {
      const u8* const from = source + at * kBytesPerPixel;
      if (((load_le<u64>(from) | load_le<u64>(from + 8)) & kAlphas) != 0) break;
      at += kStride;
    }
    for (const size_t end = std::min(at + kStride, count); at < end; ++at) {
      const u8* const from = source + at * kBytesPerPixel;
      u8* const to = target + at * kBytesPerPixel;
      const u32 alpha = from[3];
      if (alpha == 0) continue;
      if (alpha == 255 || to[3] == 0) {
        std::memcpy(to, from, kBytesPerPixel);
      } else {
        blend_pixel_over(to, from, alpha);
      }
    }
  }
}

// With x = -3, a source 10 wide and a target 8 wide, columns 0 to 6 are written, from source
// column 3 on.
void blend_rgba_over(RgbaImage& target, const RgbaImage& source, i64 x, i64 y, BlendArea within) {
  const i64 left = std::max({x, within.left, i64{0}});
  const i64 right = std::min({x + source.width, within.right, i64{target.width}});
  const i64 top = std::max({y, within.top, i64{0}});
  const i64 bottom = std::min({y + source.height, within.bottom, i64{target.height}});
  if (left >= right || top >= bottom) return;
  u8* const pixels = target.pixels.edit().data();
  for (i64 row = top; row < bottom; ++row) {
    const u8* from = source.pixel(static_cast<size_t>(left - x), static_cast<size_t>(row - y));
    u8* to = pixels + static_cast<size_t>(row * target.width + left) * kBytesPerPixel;
    blend_row_over(to, from, static_cast<size_t>(right - left));
  }
}

}  // namespace tova
