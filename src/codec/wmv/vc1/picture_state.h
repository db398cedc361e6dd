// What the macroblocks of one picture leave for their neighbours and for the filters. The memory is
// taken once and serves every picture of the stream.
#pragma once

#include "codec/wmv/intra_prediction.h"
#include "codec/wmv/motion.h"
#include "codec/wmv/vc1/picture_header.h"

namespace tova::wmv::vc1 {

// The 4x4 quarters of a block.
inline constexpr u8 kTopLeft = 8;
inline constexpr u8 kTopRight = 4;
inline constexpr u8 kBottomLeft = 2;
inline constexpr u8 kBottomRight = 1;
inline constexpr u8 kAllQuarters = 15;

struct BlockState {
  MotionVector mv;  // in quarter samples of the block's plane; zero for an intra block
  i32 dc = 0;       // the quantised level of an intra block
  i8 mquant = 0;    // of an intra block
  bool intra = false;
  bool coded = false;  // luma of I and BI pictures
  bool overlap = false;
  u8 subpattern = 0;  // the quarters that have coefficients; all of an intra block
  Transform transform = Transform::T8x8;
};

struct BMvs {
  MotionVector forward;
  MotionVector backward;

  bool operator==(const BMvs&) const = default;
};

struct PictureState {
  explicit PictureState(GridSize grid)
      : size(grid), blocks(grid), edges(grid), mb_mv(grid.count()), b_mvs(grid.count()) {}

  GridSize size;
  BlockGrid<BlockState> blocks;  // zeroed for each picture; the rest is written before it is read
  BlockGrid<AcEdges> edges;
  std::optional<BlockGrid<Block>> samples;  // intra blocks waiting for overlap smoothing
  std::vector<MotionVector> mb_mv;          // P: what direct mode will scale
  std::vector<BMvs> b_mvs;
};

// A picture under reconstruction.
struct PictureContext {
  const SequenceHeader& sequence;
  const PictureHeader& header;
  SyntaxReader& in;
  PictureState& state;
  Picture& picture;
  int rnd;
};

}  // namespace tova::wmv::vc1
