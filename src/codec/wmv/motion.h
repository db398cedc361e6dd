// Motion vectors, and the reading of reference pictures that VC-1 and WMV2 share. A reference goes
// on for ever beyond its edges, repeating their samples.
#pragma once

#include "codec/wmv/block.h"

namespace tova::wmv {

struct MotionVector {
  i32 x = 0;
  i32 y = 0;

  bool operator==(const MotionVector&) const = default;
};

constexpr i32 median(i32 a, i32 b, i32 c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

constexpr MotionVector median(MotionVector a, MotionVector b, MotionVector c) {
  return {median(a.x, b.x, c.x), median(a.y, b.y, c.y)};
}

// A square of up to 16 samples with what a four-tap filter reads around it: one sample before and
// two after. It is copied only when it crosses an edge.
class ReferenceWindow {
 public:
  ReferenceWindow(const Plane& plane, int x, int y, int size) {
    if (x >= 1 && y >= 1 && x + size + 2 <= plane.width() && y + size + 2 <= plane.height()) {
      source_ = {plane.at(x, y), plane.stride()};
    } else {
      copy_clamped(plane, x - 1, y - 1, size + 3);
    }
  }
  ReferenceWindow(const ReferenceWindow&) = delete;
  ReferenceWindow& operator=(const ReferenceWindow&) = delete;

  Source source() const { return source_; }

 private:
  static constexpr int kSide = 19;

  void copy_clamped(const Plane& plane, int x, int y, int side);

  Source source_;
  std::array<u8, kSide * kSide> copy_;
};

// Predicts the square of `Size` (8 or 16) samples that begins at block `at`. The vector is in
// quarter samples of that plane; `rnd` (0 or 1) rounds halves down instead of up.
template <int Size>
void bilinear_predict(Target target, const Picture& reference, BlockPos at, MotionVector mv,
                      int rnd);

// Leaves the mean of the two squares, rounded up, in `target`.
template <int Size>
void average_into(Target target, Source other) {
  for (int y = 0; y < Size; ++y) {
    u8* __restrict out = target.row(y);
    const u8* __restrict in = other.row(y);
    for (int x = 0; x < Size; ++x) out[x] = static_cast<u8>((out[x] + in[x] + 1) >> 1);
  }
}

}  // namespace tova::wmv
