/*
 * Predicts a 16x16 luma block and its two 8x8 chroma blocks from the reference picture, writing
 * straight into the new one. The half-sample path uses the bilinear filter throughout. The other
 * path filters luma across, then down, through a small buffer, and may average in a second
 * prediction for a quarter-sample shift. Both end in the same bilinear chroma step, which knows
 * nothing of that shift.
 */
#include "codec/wmv/wmv2/compensation.h"

namespace tova::wmv::wmv2 {
namespace {

void predict_chroma(Picture& picture, const Picture& reference, MacroblockPos mb, MotionVector mv,
                    int rnd) {
  // Any fraction of a chroma sample counts as a half.
  const auto to_half = [](i32 quarters) { return quarters & 3 ? (quarters & ~3) + 2 : quarters; };
  // Chroma has half the luma resolution, so a vector in half luma samples already counts quarter
  // chroma samples: 5 becomes 6, one and a half samples, and -3 becomes -2.
  for (int block = kLumaBlocks; block < kBlocks; ++block) {
    const BlockPos at = mb.block(block);
    bilinear_predict<8>(target_at(picture, at), reference, at, {to_half(mv.x), to_half(mv.y)}, rnd);
  }
}

// Rows of 16 samples half a `step` further on, which for a step of 0 is a copy.
void interpolate(Target target, Source source, std::ptrdiff_t step, int rows = 16) {
  for (int y = 0; y < rows; ++y) {
    u8* __restrict out = target.row(y);
    const u8* in = source.row(y);
    for (int x = 0; x < 16; ++x) {
      // The weights -1, 9, 9, -1 add up to 16, and the 8 rounds. The row is read from one step
      // before to two steps after each sample.
      out[x] =
          clamp_sample((9 * (in[x] + in[x + step]) - in[x - step] - in[x + 2 * step] + 8) >> 4);
    }
  }
}

}  // namespace

void wmv2_halfpel_compensate(Picture& picture, const Picture& reference, MacroblockPos mb,
                             MotionVector mv, int rnd) {
  const BlockPos at = mb.block(0);
  bilinear_predict<16>(target_at(picture, at), reference, at, {2 * mv.x, 2 * mv.y}, rnd);
  predict_chroma(picture, reference, mb, mv, rnd);
}

void wmv2_motion_compensate(Picture& picture, const Picture& reference, MacroblockPos mb,
                            MotionVector mv, bool hshift, int rnd) {
  const Plane& luma = reference.planes[kLuma];
  const int x = 16 * mb.col + (mv.x >> 1);
  const int y = 16 * mb.row + (mv.y >> 1);
  // A fraction counts only while the block still overlaps the plane in that direction.
  const bool inside_x = x > -16 && x < luma.width();
  const bool half_x = inside_x && (mv.x & 1);
  const bool half_y = y > -16 && y < luma.height() && (mv.y & 1);
  const ReferenceWindow window(luma, x, y, 16);
  const Source source = window.source();
  const Target target = target_at(picture, mb.block(0));

  const auto filter_down = [&](Target to, Source from) {
    interpolate(to, from, half_y ? from.stride : 0);
  };
  // The filter down needs one row above the block and two below it, hence 19 rows, with the block
  // itself starting at the second.
  u8 between[19 * 16];
  if (half_x || (hshift && inside_x)) {
    interpolate({between, 16}, source.moved(0, -1), 1, 19);
    filter_down(target, {between + 16, 16});
  } else {
    filter_down(target, source);
  }
  if (hshift && inside_x) {
    // Averaging the half position with the whole sample to its left gives 1/4. When the vector
    // already has a half, the sample to its right gives 3/4. The buffer can be reused, as the
    // first result is already in the target.
    filter_down({between, 16}, source.moved(half_x, 0));
    average_into<16>(target, {between, 16});
  }
  predict_chroma(picture, reference, mb, mv, rnd);
}

}  // namespace tova::wmv::wmv2
