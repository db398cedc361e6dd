/*
 * Predicts a square of samples from a reference picture at quarter-sample precision. The whole
 * part of the vector places a ReferenceWindow, which points into the plane itself or, near an
 * edge, at a clamped copy. The fraction then selects a plain copy or a weighted blend of four
 * neighbours.
 */
#include "codec/wmv/motion.h"

#include <cstring>

namespace tova::wmv {

void ReferenceWindow::copy_clamped(const Plane& plane, int x, int y, int side) {
  // The chroma planes of a picture one sample wide or high have memory, but no size.
  const int last_x = std::max(plane.width() - 1, 0);
  const int last_y = std::max(plane.height() - 1, 0);
  for (int row = 0; row < side; ++row) {
    const u8* in = plane.at(0, std::clamp(y + row, 0, last_y));
    for (int i = 0; i < side; ++i) copy_[row * kSide + i] = in[std::clamp(x + i, 0, last_x)];
  }
  // The copy begins one row and one column early, so sample (0, 0) of the square sits at index 20.
  source_ = {&copy_[kSide + 1], kSide};
}

template <int Size>
void bilinear_predict(Target target, const Picture& reference, BlockPos at, MotionVector mv,
                      int rnd) {
  // The shift rounds down and the mask below keeps the rest, so the fraction is never negative: -5
  // becomes whole sample -2 and fraction 3.
  const ReferenceWindow window(reference.planes[at.plane], 8 * at.x + (mv.x >> 2),
                               8 * at.y + (mv.y >> 2), Size);
  const Source source = window.source();
  const int fx = mv.x & 3;
  const int fy = mv.y & 3;
  if (fx == 0 && fy == 0) {
    for (int y = 0; y < Size; ++y) std::memcpy(target.row(y), source.row(y), Size);
    return;
  }
  // The weights add up to 16: fractions 1 and 2 give 6, 2, 6 and 2. The largest sum, 16 * 255 + 8
  // = 4088, fits in 16 bits.
  const int weights[] = {(4 - fx) * (4 - fy), fx * (4 - fy), (4 - fx) * fy, fx * fy};
  for (int y = 0; y < Size; ++y) {
    u8* __restrict out = target.row(y);
    const u8* upper = source.row(y);
    const u8* lower = source.row(y + 1);
    for (int x = 0; x < Size; ++x) {
      const auto sum =
          static_cast<u16>(weights[0] * upper[x] + weights[1] * upper[x + 1] +
                           weights[2] * lower[x] + weights[3] * lower[x + 1] + 8 - rnd);
      out[x] = static_cast<u8>(sum >> 4);
    }
  }
}

template void bilinear_predict<8>(Target, const Picture&, BlockPos, MotionVector, int);
template void bilinear_predict<16>(Target, const Picture&, BlockPos, MotionVector, int);

}  // namespace tova::wmv
