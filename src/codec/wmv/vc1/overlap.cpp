/*
 * Smooths the shared edges of marked blocks, plane by plane, and then writes those blocks to the
 * picture. Samples are changed in place, so an edge sees what earlier edges did and the order
 * affects the result.
 */
#include "codec/wmv/vc1/overlap.h"

namespace tova::wmv::vc1 {
namespace {

// The steps are those along the edge and across it.
template <int Along, int Across>
void overlap_smooth_edge(Block& first, Block& second) {
  for (int line = 0; line < 8; ++line) {
    i32& x0 = first[line * Along + 6 * Across];
    i32& x1 = first[line * Along + 7 * Across];
    i32& x2 = second[line * Along];
    i32& x3 = second[line * Along + Across];
    const i32 outer = x0 - x3;
    const i32 inner = outer + x1 - x2;
    const i32 r0 = 4 - line % 2;
    const i32 r1 = 7 - r0;
    x0 += (r0 - outer) >> 3;
    x1 += (r1 - inner) >> 3;
    x2 += (r0 + inner) >> 3;
    x3 += (r1 + outer) >> 3;
  }
}

}  // namespace

void overlap_smooth_picture(const BlockGrid<BlockState>& blocks, BlockGrid<Block>& samples,
                            GridSize size, Picture& picture) {
  for (int plane = 0; plane < kPlanes; ++plane) {
    const auto for_row = [&](int y, auto visit) {
      for (BlockPos at{plane, 0, y}; at.x < size.blocks_across(plane); ++at.x) {
        if (blocks[at].overlap) visit(at);
      }
    };
    const auto store = [&](BlockPos at) { put_block(target_at(picture, at), samples[at], 128); };

    // Vertical edges come first. A row is finished once the one below has been smoothed against it.
    for (int y = 0; y < size.blocks_down(plane); ++y) {
      for_row(y, [&](BlockPos at) {
        if (blocks[at.left()].overlap) overlap_smooth_edge<8, 1>(samples[at.left()], samples[at]);
      });
      for_row(y, [&](BlockPos at) {
        if (blocks[at.above()].overlap) overlap_smooth_edge<1, 8>(samples[at.above()], samples[at]);
      });
      // For the first row this looks up row -1, whose records must be unmarked, like those left of
      // column 0.
      for_row(y - 1, store);
    }
    for_row(size.blocks_down(plane) - 1, store);
  }
}

}  // namespace tova::wmv::vc1
