// What intra blocks predict from their neighbours in the same way in VC-1 and WMV2.
#pragma once

#include <cstdlib>

#include "base/arithmetic.h"
#include "codec/wmv/block.h"

namespace tova::wmv {

// In I pictures the luma bits of a pattern only correct a prediction. Gives the real pattern, and
// leaves it in the `coded` fields.
template <typename Record>
u32 predict_coded_pattern(BlockGrid<Record>& grid, MacroblockPos mb, u32 pattern) {
  for (int block = 0; block < kLumaBlocks; ++block) {
    const BlockPos at = mb.block(block);
    const bool above = grid[at.above()].coded;
    if (grid[at.above().left()].coded == above ? grid[at.left()].coded : above) {
      pattern ^= pattern_bit(block);
    }
    grid[at].coded = pattern & pattern_bit(block);
  }
  return pattern;
}

struct DcPrediction {
  i32 level = 0;
  bool from_above = false;
};

// Follows the direction in which the picture changes less. A tie goes to the left.
inline DcPrediction predict_dc(i32 left, i32 corner, i32 above) {
  const bool from_above = std::abs(i64{corner} - left) < std::abs(i64{corner} - above);
  return {from_above ? above : left, from_above};
}

// The quantised levels of a block's first row or first column, without the DC.
using AcEdge = std::array<i32, 7>;

inline AcEdge read_edge(const Block& levels, int step) {
  AcEdge edge;
  for (int i = 0; i < 7; ++i) edge[i] = levels[(i + 1) * step];
  return edge;
}

inline void add_edge(Block& levels, int step, const AcEdge& edge) {
  for (int i = 0; i < 7; ++i)
    levels[(i + 1) * step] = wrapping_add(levels[(i + 1) * step], edge[i]);
}

struct AcEdges {
  AcEdge row{};
  AcEdge column{};
};

}  // namespace tova::wmv
