/*
 * Transforms the eight rows and then the eight columns in place. Both passes round, so their order
 * cannot be swapped. A lone DC of 8 becomes 64 across the first row, then 1 in all 64 samples.
 */
#include "codec/wmv/wmv2/idct.h"

namespace tova::wmv::wmv2 {
namespace {

// Sums are kept unsigned because signed overflow is undefined; the cast makes the shift carry the
// sign.
constexpr u32 shifted(u32 value, int shift) { return static_cast<i32>(value) >> shift; }

// The column pass drops three bits of each product to stay in range.
template <bool Columns>
void transform_line(i32* line) {
  constexpr int kStep = Columns ? 8 : 1;
  const auto c = [&](int i) -> u32 { return static_cast<i16>(line[i * kStep]); };
  const auto product = [](u32 sum) { return Columns ? shifted(sum + 4, 3) : sum; };
  // The constant added here is half of what the final shift divides by, 128 for 8 bits and 8192
  // for 14, so it rounds every output of the line.
  const u32 a = Columns ? c(0) * 256 + 8192 : c(0) * 2048 + 128;
  const u32 b = c(4) * (Columns ? 256 : 2048);
  const u32 p4 = product(2841 * c(1) + 565 * c(7));
  const u32 p5 = product(565 * c(1) - 2841 * c(7));
  const u32 p6 = product(1609 * c(5) + 2408 * c(3));
  const u32 p7 = product(2408 * c(5) - 1609 * c(3));
  const u32 e2 = product(1108 * c(2) - 2676 * c(6));
  const u32 e3 = product(2676 * c(2) + 1108 * c(6));
  const u32 even[] = {a + b + e3, a - b + e2, a - b - e2, a + b - e3};
  // 181/256 approximates one over the square root of 2.
  const u32 odd[] = {p4 + p6, shifted(181 * (p4 - p6 + p5 - p7) + 128, 8),
                     shifted(181 * (p4 - p6 - p5 + p7) + 128, 8), p5 + p7};
  constexpr int kShift = Columns ? 14 : 8;
  for (int i = 0; i < 4; ++i) {
    line[i * kStep] = static_cast<i16>(shifted(even[i] + odd[i], kShift));
    line[(7 - i) * kStep] = static_cast<i16>(shifted(even[i] - odd[i], kShift));
  }
}

}  // namespace

void inverse_dct(Block& block) {
  for (int y = 0; y < 8; ++y) transform_line<false>(&block[8 * y]);
  for (int x = 0; x < 8; ++x) transform_line<true>(&block[x]);
}

}  // namespace tova::wmv::wmv2
