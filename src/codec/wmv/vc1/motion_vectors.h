// Reads VC-1's motion vector differentials and predicts the vectors they are added to. Vectors are
// in quarter luma samples in every mode.
#pragma once

#include "codec/wmv/vc1/picture_state.h"

namespace tova::wmv::vc1 {

struct MvData {
  MotionVector differential;
  bool intra = false;
  bool more_present = false;
};

enum class BType : u8 { Forward, Backward, Interpolated, Direct };

class MvDecoder {
 public:
  explicit MvDecoder(const PictureContext& context);

  MvData read_mvdata();

  // P pictures: from the blocks stored so far. These may read HYBRIDPRED.
  MotionVector macroblock_mv(MacroblockPos mb, MotionVector differential);
  MotionVector block_mv(MacroblockPos mb, int block, MotionVector differential);

  // A direction that the type does not use gets its direct vector, for neighbours to predict from.
  BMvs compute_b_mvs(MacroblockPos mb, BType type, BMvs differentials,
                     MotionVector colocated) const;

 private:
  i32 read_escape(unsigned count, char axis);
  i32 read_mvdata_component(int index, int group, char axis);
  MotionVector predict_p_mv(BlockPos at, BlockPos b, int lower_bound);
  MotionVector predict_b_mv(MacroblockPos mb, MotionVector BMvs::*direction) const;
  MotionVector direct_mv(MacroblockPos mb, MotionVector colocated, int scale) const;
  MotionVector add_wrapping(MotionVector predictor, MotionVector differential) const;

  const PictureContext& context_;
  const PrefixCode& code_;
  bool quarter_pel_;
  unsigned range_bits_x_;  // a component lies in -2^bits to 2^bits - 1
  unsigned range_bits_y_;
};

}  // namespace tova::wmv::vc1
