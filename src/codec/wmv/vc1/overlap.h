// Overlap smoothing: evens out the edges between intra blocks before they are clamped.
#pragma once

#include "codec/wmv/vc1/picture_state.h"

namespace tova::wmv::vc1 {

// Smooths every edge that has a block marked `overlap` on both sides, and stores those blocks.
// Their samples are centred on zero.
void overlap_smooth_picture(const BlockGrid<BlockState>& blocks, BlockGrid<Block>& samples,
                            GridSize size, Picture& picture);

}  // namespace tova::wmv::vc1
