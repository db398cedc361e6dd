#include "gfx/resize.h"

#include "base/arithmetic.h"
#include "gfx/pixel.h"

namespace tova {
namespace {

constexpr u32 kSubpixels = 128;

// For each of `count` pixels, its number times `numerator` / `denominator`, kept below `limit`.
std::vector<i32> source_indexes(u32 count, u64 numerator, u64 denominator, u32 limit) {
  std::vector<i32> indexes(count);
  for (u32 i = 0; i < count; ++i) {
    indexes[i] = static_cast<i32>(std::min<u64>(i * numerator / denominator, limit - 1));
  }
  return indexes;
}

RgbaImage pick(const RgbaImage& image, std::span<const i32> columns, std::span<const i32> rows) {
  RgbaImage result{static_cast<u32>(columns.size()), static_cast<u32>(rows.size())};
  const size_t stride = result.stride();
  u8* out = result.pixels.overwrite(stride * result.height).data();
  for (size_t y = 0; y < rows.size(); ++y, out += stride) {
    if (y > 0 && rows[y] == rows[y - 1]) {
      std::memcpy(out, out - stride, stride);
    } else {
      pick_pixels(out, image.pixel(0, rows[y]), columns);
    }
  }
  return result;
}

}  // namespace

RgbaImage resize_image_nearest(const RgbaImage& image, PixelSize size) {
  if (size == PixelSize{image.width, image.height}) return image;
  return pick(image, source_indexes(size.width, image.width, size.width, image.width),
              source_indexes(size.height, image.height, size.height, image.height));
}

RgbaImage resize_image_nearest(const RgbaImage& image, PixelSize size, float scale) {
  const u32 step = trunc_sat<u32>(kSubpixels / scale);
  return pick(image, source_indexes(size.width, step, kSubpixels, image.width),
              source_indexes(size.height, step, kSubpixels, image.height));
}

}  // namespace tova
