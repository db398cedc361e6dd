// Builds the predictions of VC-1's P and B macroblocks, and the altered references that some
// pictures predict from. Vectors are in quarter luma samples.
#pragma once

#include "codec/wmv/motion.h"
#include "codec/wmv/vc1/picture_header.h"

namespace tova::wmv::vc1 {

// In quarter chroma samples, before FASTUVMC.
constexpr MotionVector chroma_vector(MotionVector luma) {
  return {(luma.x + ((luma.x & 3) == 3)) >> 1, (luma.y + ((luma.y & 3) == 3)) >> 1};
}

// What stands for the two to four vectors of a macroblock's inter blocks.
MotionVector chroma_source_vector(std::span<const MotionVector> vectors);

struct Compensator {
  Picture& picture;
  bool bilinear;  // luma; chroma always is
  bool fastuvmc;
  int rnd;

  void motion_compensate(MacroblockPos mb, const Picture& reference, MotionVector mv) const;
  void predict_luma_block(BlockPos at, const Picture& reference, MotionVector mv) const;
  void compensate_chroma(MacroblockPos mb, const Picture& reference, MotionVector mv) const;

  // Averages the backward half of an interpolated macroblock into the forward one.
  void blend_macroblock(MacroblockPos mb, const Picture& reference, MotionVector mv) const;
};

void apply_intensity_compensation(const Picture& from, Picture& to,
                                  IntensityCompensation intensity);
void reduce_range(const Picture& from, Picture& to);
void expand_range(const Picture& from, Picture& to);

}  // namespace tova::wmv::vc1
