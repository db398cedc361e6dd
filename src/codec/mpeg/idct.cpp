#include "codec/mpeg/idct.h"

#include "base/byte_io.h"

// Highway compiles this file once for each instruction set.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "codec/mpeg/idct.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace tova::mpeg::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

constexpr hn::CappedTag<i32, 8> kInts;
constexpr hn::Rebind<u8, decltype(kInts)> kBytes;
using Ints = hn::Vec<decltype(kInts)>;

constexpr i32 kW1 = 22725;
constexpr i32 kW2 = 21407;
constexpr i32 kW3 = 19266;
constexpr i32 kW4 = 16383;
constexpr i32 kW5 = 12873;
constexpr i32 kW6 = 8867;
constexpr i32 kW7 = 4520;

// What each frequency adds to each of the eight samples.
alignas(32) constexpr i32 kBasis[8][8] = {
    {kW4, kW4, kW4, kW4, kW4, kW4, kW4, kW4},     {kW1, kW3, kW5, kW7, -kW7, -kW5, -kW3, -kW1},
    {kW2, kW6, -kW6, -kW2, -kW2, -kW6, kW6, kW2}, {kW3, -kW7, -kW1, -kW5, kW5, kW1, kW7, -kW3},
    {kW4, -kW4, -kW4, kW4, kW4, -kW4, -kW4, kW4}, {kW5, -kW1, kW7, kW3, -kW3, -kW7, kW1, -kW5},
    {kW6, -kW2, kW2, -kW6, -kW6, kW2, -kW2, kW6}, {kW7, -kW5, kW3, -kW1, kW1, -kW3, kW5, -kW7},
};

HWY_INLINE Ints add_product(Ints sum, Ints values, i32 factor) {
  return hn::Add(sum, hn::Mul(values, hn::Set(kInts, factor)));
}

// The transformed row from column `x` on. Most half rows are empty.
HWY_INLINE Ints transform_row(const i16* row, size_t x) {
  Ints sum = hn::Set(kInts, 1024);
  for (size_t half = 0; half < 8; half += 4) {
    if (load_le<u64>(reinterpret_cast<const u8*>(row + half)) == 0) continue;
    for (size_t k = half; k < half + 4; ++k) {
      sum = add_product(sum, hn::Load(kInts, &kBasis[k][x]), row[k]);
    }
  }
  return hn::ShiftRight<16>(hn::ShiftLeft<5>(sum));  // bits 11 to 26, with their sign
}

// Each half of a column's sum fits 32 bits, but the whole may not, so it is halved on the way.
HWY_INLINE void put_samples(Ints even, Ints odd, u8* out, bool add) {
  const Ints half_sum = hn::Add(hn::And(even, odd), hn::ShiftRight<1>(hn::Xor(even, odd)));
  Ints samples = hn::ShiftRight<19>(half_sum);
  if (add) samples = hn::Add(samples, hn::PromoteTo(kInts, hn::LoadU(kBytes, out)));
  hn::StoreU(hn::DemoteTo(kBytes, samples), kBytes, out);
}

}  // namespace

void transform_block(const i16* block, u8* out, ptrdiff_t stride, bool add) {
  for (size_t x = 0; x < 8; x += hn::Lanes(kInts)) {
    Ints rows[8];
    for (size_t k = 0; k < 8; ++k) rows[k] = transform_row(block + 8 * k, x);
    for (ptrdiff_t y = 0; y < 4; ++y) {
      Ints even = hn::Set(kInts, 32 * kW4);
      Ints odd = hn::Zero(kInts);
      for (size_t k = 0; k < 8; k += 2) {
        even = add_product(even, rows[k], kBasis[k][y]);
        odd = add_product(odd, rows[k + 1], kBasis[k + 1][y]);
      }
      put_samples(even, odd, out + y * stride + x, add);
      put_samples(even, hn::Neg(odd), out + (7 - y) * stride + x, add);
    }
  }
}

}  // namespace tova::mpeg::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tova::mpeg {

HWY_EXPORT(transform_block);

void inverse_dct(const Coefficients& block, u8* out, ptrdiff_t stride, bool add) {
  HWY_DYNAMIC_DISPATCH(transform_block)(block.data(), out, stride, add);
}

}  // namespace tova::mpeg
#endif
