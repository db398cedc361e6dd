// Where macroblocks and their 8x8 blocks lie, and records kept for each block of a picture.
#pragma once

#include <algorithm>

#include "codec/wmv/picture.h"

namespace tova::wmv {

// Four luma blocks in reading order, then Cb, then Cr.
inline constexpr int kLumaBlocks = 4;
inline constexpr int kBlocks = 6;

// A coded-block pattern has block 0 in the highest of its six bits.
constexpr u32 pattern_bit(int block) { return 32U >> block; }

// Counted in blocks of its plane.
struct BlockPos {
  int plane;
  int x;
  int y;

  BlockPos left() const { return {plane, x - 1, y}; }
  BlockPos above() const { return {plane, x, y - 1}; }
};

struct MacroblockPos {
  int col;
  int row;

  BlockPos block(int index) const {
    if (index >= kLumaBlocks) return {kCb + index - kLumaBlocks, col, row};
    return {kLuma, 2 * col + index % 2, 2 * row + index / 2};
  }
};

struct GridSize {
  int mb_width;
  int mb_height;

  static GridSize of_picture(u32 width, u32 height) {
    return {macroblocks_across(static_cast<int>(width)),
            macroblocks_across(static_cast<int>(height))};
  }

  int count() const { return mb_width * mb_height; }
  int index(MacroblockPos mb) const { return mb.row * mb_width + mb.col; }
  int blocks_across(int plane) const { return plane == kLuma ? 2 * mb_width : mb_width; }
  int blocks_down(int plane) const { return plane == kLuma ? 2 * mb_height : mb_height; }
};

// Column -1 and row -1 exist too, and hold `T{}`, so that every block has its neighbours.
template <typename T>
class BlockGrid {
 public:
  explicit BlockGrid(GridSize size) {
    int count = 0;
    for (int plane = 0; plane < kPlanes; ++plane) {
      strides_[plane] = size.blocks_across(plane) + 1;
      origins_[plane] = count + strides_[plane] + 1;
      count += strides_[plane] * (size.blocks_down(plane) + 1);
    }
    records_.resize(count);
  }

  T& operator[](BlockPos at) { return records_[index(at)]; }
  const T& operator[](BlockPos at) const { return records_[index(at)]; }
  void clear() { std::ranges::fill(records_, T{}); }

 private:
  int index(BlockPos at) const { return origins_[at.plane] + at.y * strides_[at.plane] + at.x; }

  std::array<int, kPlanes> origins_;
  std::array<int, kPlanes> strides_;
  std::vector<T> records_;
};

}  // namespace tova::wmv
