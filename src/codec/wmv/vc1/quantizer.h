// The quantiser of a VC-1 macroblock.
#pragma once

#include "base/arithmetic.h"
#include "codec/wmv/vc1/picture_header.h"

namespace tova::wmv::vc1 {

// MQUANT is 1 to 31 where it is the picture's quantiser, to which HALFQP applies, and -1 to -31
// where VOPDQUANT gave another.
int read_mquant(SyntaxReader& in, const PictureHeader& header, MacroblockPos mb, GridSize size);

constexpr int dc_step_of(int mquant) {
  const int quant = mquant < 0 ? -mquant : mquant;
  return quant <= 2 ? 2 * quant : std::max(8, quant / 2 + 6);
}

inline int ac_step_of(int mquant, const PictureHeader& header) {
  return mquant < 0 ? -2 * mquant : 2 * mquant + header.halfqp;
}

// A neighbour's level as it would be with another step, of 1 to 63.
constexpr i32 rescale_level(i32 level, int from_step, int to_step) {
  const int reciprocal = ((1 << 18) + to_step / 2) / to_step;
  return static_cast<i32>((i64{level} * from_step * reciprocal + (1 << 17)) >> 18);
}

class Dequantizer {
 public:
  Dequantizer(int mquant, const PictureHeader& header)
      : step_(ac_step_of(mquant, header)), dead_zone_(header.pquantizer ? 0 : std::abs(mquant)) {}

  i32 operator()(i32 level) const {
    return wrapping_add(wrapping_mul(level, step_), dead_zone_ * ((level > 0) - (level < 0)));
  }

 private:
  i32 step_;
  i32 dead_zone_;
};

}  // namespace tova::wmv::vc1
