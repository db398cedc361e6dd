// Reconstructs a WMV2 picture from its macroblocks. Data that ends between two of them is no error:
// the rest is taken from the previous picture.
#pragma once

#include "codec/wmv/motion.h"
#include "codec/wmv/wmv2/block_layer.h"
#include "codec/wmv/wmv2/inter_codes.h"

namespace tova::wmv::wmv2 {

// What macroblocks leave for their neighbours. The memory serves every picture of the stream.
struct PictureState {
  explicit PictureState(GridSize size) : blocks(size), mv_store(size.count()) {}

  BlockGrid<BlockState> blocks;
  std::vector<MotionVector> mv_store;
  Bytes skip_map;
};

struct PictureContext {
  const StreamOptions& options;
  const InterCodes* codes;
  Wmv2HeaderCandidate start;  // its reader stands at the first macroblock
  PictureHeader header;
  int rnd;
  PictureState& state;
  const Picture& previous;
  Picture& picture;
};

WmvResult<> decode_macroblocks(PictureContext& context);

}  // namespace tova::wmv::wmv2
