// An 8x8 block of coefficients or samples, and the ways it gets into a picture.
#pragma once

#include "codec/wmv/block_grid.h"

namespace tova::wmv {

using Block = std::array<i32, 64>;  // row by row

// The part of a block that one transform covers: all of it, a half or a quarter.
struct Region {
  int width = 8;
  int height = 8;
  int offset = 0;  // of its top left in the block

  int part_count() const { return 64 / (width * height); }

  // The part of this shape with the given number in reading order.
  Region part(int index) const {
    const int across = 8 / width;
    return {width, height, index / across * height * 8 + index % across * width};
  }
};

// A place in a plane.
template <typename Sample>
struct Samples {
  Sample* data;
  std::ptrdiff_t stride;

  Sample* row(int y) const { return data + y * stride; }
  Samples moved(int x, int y) const { return {row(y) + x, stride}; }
};

using Source = Samples<const u8>;
using Target = Samples<u8>;

inline Target target_at(Picture& picture, BlockPos at) {
  Plane& plane = picture.planes[at.plane];
  return {plane.at(8 * at.x, 8 * at.y), plane.stride()};
}

template <typename T>
constexpr u8 clamp_sample(T value) {
  return static_cast<u8>(std::min<T>(std::max<T>(value, 0), 255));
}

// Both clamp to 0..255.
void put_block(Target target, const Block& samples, i32 level);
void add_block(Target target, const Block& residual);

}  // namespace tova::wmv
