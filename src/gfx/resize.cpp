/*
 * Each resize first builds two tables, the source column for each output column and the source row
 * for each output row, and then copies pixels by them in a single pass. Reducing and restoring
 * chains two mappings within the tables, so no intermediate picture is made.
 */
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
    // Multiplying in 64 bits before dividing keeps the fraction: stretching 2 pixels over 4 gives
    // 0, 0, 1, 1. `limit` must be at least 1 when there are pixels to index, as `limit - 1` would
    // wrap round.
    indexes[i] = static_cast<i32>(std::min<u64>(i * numerator / denominator, limit - 1));
  }
  return indexes;
}

void pick(const RgbaImage& image, std::span<const i32> columns, std::span<const i32> rows,
          RgbaImage& result) {
  result.width = static_cast<u32>(columns.size());
  result.height = static_cast<u32>(rows.size());
  const size_t stride = result.stride();
  u8* out = result.pixels.overwrite(stride * result.height).data();
  for (size_t y = 0; y < rows.size(); ++y, out += stride) {
    // The tables never decrease, so repeats of a source row are neighbours, and the finished
    // output row above can be copied whole.
    if (y > 0 && rows[y] == rows[y - 1]) {
      std::memcpy(out, out - stride, stride);
    } else {
      pick_pixels(out, image.pixel(0, rows[y]), columns);
    }
  }
}

RgbaImage pick(const RgbaImage& image, std::span<const i32> columns, std::span<const i32> rows) {
  RgbaImage result;
  pick(image, columns, rows, result);
  return result;
}

// The indexes of the scaled steps, as `resize_image_nearest` with a scale takes them.
std::vector<i32> scaled_indexes(u32 count, float scale, u32 limit) {
  // The step is cut to a whole number of subpixels before it is multiplied, so the loss grows
  // along the row: at scale 0.3 it is 426, and pixel 3 reads 1278 / 128 = 9, not 10.
  return source_indexes(count, trunc_sat<u32>(kSubpixels / scale), kSubpixels, limit);
}

// The pixels that stretching `count` pixels over `size` takes, each through `indexes`.
void stretch_indexes(std::vector<i32>& indexes, u32 size) {
  const auto count = static_cast<u32>(indexes.size());
  if (count == size) return;
  std::vector<i32> stretched = source_indexes(size, count, size, count);
  // `indexes` must stay intact while it is looked up, hence the second vector.
  for (i32& index : stretched) index = indexes[static_cast<size_t>(index)];
  indexes = std::move(stretched);
}

}  // namespace

RgbaImage resize_image_nearest(const RgbaImage& image, PixelSize size) {
  if (size == PixelSize{image.width, image.height}) return image;
  return pick(image, source_indexes(size.width, image.width, size.width, image.width),
              source_indexes(size.height, image.height, size.height, image.height));
}

RgbaImage resize_image_nearest(const RgbaImage& image, PixelSize size, float scale) {
  return pick(image, scaled_indexes(size.width, scale, image.width),
              scaled_indexes(size.height, scale, image.height));
}

void reduce_and_restore_nearest(const RgbaImage& image, PixelSize reduced, float scale,
                                RgbaImage& result) {
  std::vector<i32> columns = scaled_indexes(reduced.width, scale, image.width);
  std::vector<i32> rows = scaled_indexes(reduced.height, scale, image.height);
  // The tables now lead from reduced pixels to source pixels; stretching makes them as long as the
  // image's sides. For width 4 reduced to 2 at scale 0.5, columns 0, 2 become 0, 0, 2, 2.
  stretch_indexes(columns, image.width);
  stretch_indexes(rows, image.height);
  pick(image, columns, rows, result);
}

}  // namespace tova
