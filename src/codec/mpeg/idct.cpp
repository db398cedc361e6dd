#include "codec/mpeg/idct.h"

#include <algorithm>

#include "base/byte_io.h"
#include "base/simd_target.h"

// What every instruction set shares; this file is read again for each of them.
#ifndef TOVA_CODEC_MPEG_IDCT_SHARED
#define TOVA_CODEC_MPEG_IDCT_SHARED
namespace tova::mpeg {
namespace {

constexpr i32 kW1 = 22725;
constexpr i32 kW2 = 21407;
constexpr i32 kW3 = 19266;
constexpr i32 kW4 = 16383;
constexpr i32 kW5 = 12873;
constexpr i32 kW6 = 8867;
constexpr i32 kW7 = 4520;

// What each frequency adds to each of the eight samples.
constexpr i32 kBasis[8][8] = {
    {kW4, kW4, kW4, kW4, kW4, kW4, kW4, kW4},     {kW1, kW3, kW5, kW7, -kW7, -kW5, -kW3, -kW1},
    {kW2, kW6, -kW6, -kW2, -kW2, -kW6, kW6, kW2}, {kW3, -kW7, -kW1, -kW5, kW5, kW1, kW7, -kW3},
    {kW4, -kW4, -kW4, kW4, kW4, -kW4, -kW4, kW4}, {kW5, -kW1, kW7, kW3, -kW3, -kW7, kW1, -kW5},
    {kW6, -kW2, kW2, -kW6, -kW6, kW2, -kW2, kW6}, {kW7, -kW5, kW3, -kW1, kW1, -kW3, kW5, -kW7},
};

constexpr i32 kRowRounding = 1024;
constexpr i32 kColumnRounding = 32 * kW4;

// Two 16-bit values in one 32-bit lane, the first in the low half, as a pairwise multiply takes
// them on a little-endian processor, and as two neighbours in memory load there.
constexpr i32 pair(i32 low, i32 high) {
  return static_cast<i32>(static_cast<u32>(high) << 16 | (static_cast<u32>(low) & 0xFFFF));
}

// For the rows: the factors of coefficients 2p and 2p + 1, for each sample x.
constexpr auto kRowPairs = [] {
  std::array<std::array<i32, 8>, 4> pairs{};
  for (size_t p = 0; p < 4; ++p) {
    for (size_t x = 0; x < 8; ++x) pairs[p][x] = pair(kBasis[2 * p][x], kBasis[2 * p + 1][x]);
  }
  return pairs;
}();

// For the columns, even and odd apart: the factors of rows 0 and 2, 4 and 6, 1 and 3, 5 and 7, for
// each of the upper four samples y.
constexpr std::array<size_t, 4> kColumnPairRows = {0, 4, 1, 5};
constexpr auto kColumnPairs = [] {
  std::array<std::array<i32, 4>, 4> pairs{};
  for (size_t p = 0; p < 4; ++p) {
    const size_t k = kColumnPairRows[p];
    for (size_t y = 0; y < 4; ++y) pairs[p][y] = pair(kBasis[k][y], kBasis[k + 2][y]);
  }
  return pairs;
}();

// Most blocks of a moving picture hold only coefficients of the lowest frequencies across and
// down, besides the last, which keeps the sum of the block odd. All but those are 0 here.
constexpr std::array<size_t, 5> kCornerPositions = {0, 1, 8, 9, 63};
alignas(64) constexpr auto kOutsideCorner = [] {
  std::array<i16, 64> mask{};
  mask.fill(-1);
  for (const size_t position : kCornerPositions) mask[position] = 0;
  return mask;
}();

// For the columns of such a block: the factors of rows 1 and 7, for each of the upper four
// samples y.
constexpr auto kCornerOddPairs = [] {
  std::array<i32, 4> pairs{};
  for (size_t y = 0; y < 4; ++y) pairs[y] = pair(kBasis[1][y], kBasis[7][y]);
  return pairs;
}();

// The plain sums, sample by sample, for instruction sets whose lanes are too narrow for pairs,
// which not every compiler builds.
[[maybe_unused]] void plain_inverse_dct(Coefficients& block, u8* out, ptrdiff_t stride, bool add) {
  i32 rows[8][8];
  for (size_t k = 0; k < 8; ++k) {
    for (size_t x = 0; x < 8; ++x) {
      u32 sum = kRowRounding;  // only its bits 11 to 26 are kept, so it may wrap
      for (size_t j = 0; j < 8; ++j) {
        sum += static_cast<u32>(block[8 * k + j]) * static_cast<u32>(kBasis[j][x]);
      }
      rows[k][x] = static_cast<i16>(static_cast<u16>(sum >> 11));
    }
  }
  for (size_t y = 0; y < 8; ++y, out += stride) {
    for (size_t x = 0; x < 8; ++x) {
      i64 sum = kColumnRounding;
      for (size_t k = 0; k < 8; ++k) sum += i64{rows[k][x]} * kBasis[k][y];
      const i64 sample = (sum >> 20) + (add ? out[x] : 0);
      out[x] = static_cast<u8>(std::clamp<i64>(sample, 0, 255));
    }
  }
  block.fill(0);
}

}  // namespace
}  // namespace tova::mpeg
#endif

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

HWY_INLINE Ints all(i32 value) { return hn::Set(kInts, value); }

#if HWY_TARGET != HWY_SCALAR
constexpr hn::Repartition<i16, decltype(kInts)> kWords;

// Adds the products of the 16-bit values in each lane of `pairs` and `factors`. Neither product
// nor their sum can overflow, as every factor is below 2^15, and the whole sum wraps as the plain
// sums would have if they had been done in 32 bits.
HWY_INLINE Ints add_products(Ints sum, Ints pairs, Ints factors) {
  Ints odd = hn::Zero(kInts);
  sum = hn::ReorderWidenMulAccumulate(kInts, hn::BitCast(kWords, pairs),
                                      hn::BitCast(kWords, factors), sum, odd);
  return hn::RearrangeToOddPlusEven(sum, odd);
}

// Transformed row `k` from column `x` on, before its rounding and cut. Most half rows are empty,
// and are skipped, but for those that are set so often that a test there would often guess wrong:
// the first two rows, and the last half, whose last coefficient keeps the sum of the block odd.
HWY_INLINE Ints transform_row(const Coefficients& block, size_t k, size_t x) {
  const i16* const row = &block[8 * k];
  Ints sum = hn::Zero(kInts);
  for (size_t half = 0; half < 8; half += 4) {
    const bool often_set = k < 2 || (k == 7 && half == 4);
    if (!often_set && load_le<u64>(reinterpret_cast<const u8*>(row + half)) == 0) continue;
    for (size_t j = half; j < half + 4; j += 2) {
      sum = add_products(sum, all(load_le<i32>(reinterpret_cast<const u8*>(row + j))),
                         hn::LoadU(kInts, &kRowPairs[j / 2][x]));
    }
  }
  return sum;
}

// Bits 11 to 26 of two transformed rows, rounded, side by side.
HWY_INLINE Ints cut_pair(Ints low, Ints high) {
  const Ints rounding = all(kRowRounding);
  return hn::BitCast(kInts,
                     hn::OddEven(hn::BitCast(kWords, hn::ShiftLeft<5>(hn::Add(high, rounding))),
                                 hn::BitCast(kWords, hn::ShiftRight<11>(hn::Add(low, rounding)))));
}

// Each half of a column's sum fits 32 bits, but the whole may not, so it is halved on the way.
HWY_INLINE Ints halved_sum(Ints even, Ints odd) {
  return hn::Add(hn::And(even, odd), hn::ShiftRight<1>(hn::Xor(even, odd)));
}

// How the bytes of two lines that alternate are taken apart.
constexpr std::array<u8, 16> kLinesApart = {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15};
constexpr std::array<u8, 8> kHalfLinesApart = {0, 2, 4, 6, 1, 3, 5, 7};

// Puts two lines of samples in one vector of 16-bit lanes, alternating, so that adding and clamping
// take half the instructions. Each sample is the top half of its lane in `upper` or `lower`,
// shifted right by `Shift`; it is within 13 bits, and taking the halves costs less than narrowing.
template <int Shift>
HWY_INLINE void put_lines(Ints upper, Ints lower, u8* upper_out, u8* lower_out, bool add) {
  constexpr hn::Repartition<u32, decltype(kInts)> kHalves;
  constexpr hn::Rebind<u8, decltype(kWords)> kLineBytes;
  // The upper line's tops moved down, and the lower line's blended in where they stand.
  const auto tops =
      hn::OddEven(hn::BitCast(kWords, lower),
                  hn::BitCast(kWords, hn::ShiftRight<16>(hn::BitCast(kHalves, upper))));
  auto both = hn::ShiftRight<Shift>(tops);
  if (add) {
    const auto before = hn::InterleaveLower(
        kLineBytes, hn::ZeroExtendVector(kLineBytes, hn::LoadU(kBytes, upper_out)),
        hn::ZeroExtendVector(kLineBytes, hn::LoadU(kBytes, lower_out)));
    both = hn::Add(both, hn::PromoteTo(kWords, before));
  }
  const u8* const apart =
      hn::MaxLanes(kLineBytes) == kLinesApart.size() ? kLinesApart.data() : kHalfLinesApart.data();
  const auto samples =
      hn::TableLookupBytes(hn::DemoteTo(kLineBytes, both), hn::LoadU(kLineBytes, apart));
  hn::StoreU(hn::LowerHalf(kBytes, samples), kBytes, upper_out);
  hn::StoreU(hn::UpperHalf(kBytes, samples), kBytes, lower_out);
}

// Row `k` from column `x` on, transformed from the coefficient pair at `j` and `j + 1` alone.
HWY_INLINE Ints transform_pair(const Coefficients& block, size_t j, size_t x) {
  return add_products(hn::Zero(kInts), all(load_le<i32>(reinterpret_cast<const u8*>(&block[j]))),
                      hn::LoadU(kInts, &kRowPairs[j % 8 / 2][x]));
}

HWY_INLINE bool lies_in_corner(const Coefficients& block) {
  const hn::CappedTag<i16, 64> words;
  auto outside = hn::Zero(words);
  for (size_t i = 0; i < block.size(); i += hn::Lanes(words)) {
    outside =
        hn::Or(outside, hn::And(hn::LoadU(words, &block[i]), hn::Load(words, &kOutsideCorner[i])));
  }
  return hn::AllTrue(words, hn::Eq(outside, hn::Zero(words)));
}

// The transform of a block that `lies_in_corner`: row 0 adds the same to every sample of a column,
// and rows 1 and 7 give the rest. Three products of 16 by 15 bits and the rounding fit 32 bits.
HWY_INLINE void transform_corner(const Coefficients& block, u8* out, ptrdiff_t stride, bool add) {
  for (size_t x = 0; x < 8; x += hn::Lanes(kInts)) {
    const Ints first = cut_pair(transform_pair(block, 0, x), hn::Zero(kInts));
    const Ints others = cut_pair(transform_pair(block, 8, x), transform_pair(block, 62, x));
    const Ints even = add_products(all(kColumnRounding), first, all(pair(kW4, 0)));
    for (ptrdiff_t y = 0; y < 4; ++y) {
      const Ints odd =
          add_products(hn::Zero(kInts), others, all(kCornerOddPairs[static_cast<size_t>(y)]));
      put_lines<4>(hn::Add(even, odd), hn::Sub(even, odd), out + y * stride + x,
                   out + (7 - y) * stride + x, add);
    }
  }
}

HWY_INLINE void transform_whole(const Coefficients& block, u8* out, ptrdiff_t stride, bool add) {
  for (size_t x = 0; x < 8; x += hn::Lanes(kInts)) {
    Ints rows[8];
    for (size_t k = 0; k < 8; ++k) rows[k] = transform_row(block, k, x);
    Ints pairs[4];
    for (size_t p = 0; p < 4; ++p) {
      const size_t k = kColumnPairRows[p];
      pairs[p] = cut_pair(rows[k], rows[k + 2]);
    }
    for (ptrdiff_t y = 0; y < 4; ++y) {
      const auto factors = [y](size_t p) { return all(kColumnPairs[p][static_cast<size_t>(y)]); };
      const Ints even = add_products(add_products(all(kColumnRounding), pairs[0], factors(0)),
                                     pairs[1], factors(1));
      const Ints odd =
          add_products(add_products(hn::Zero(kInts), pairs[2], factors(2)), pairs[3], factors(3));
      put_lines<3>(halved_sum(even, odd), halved_sum(even, hn::Neg(odd)), out + y * stride + x,
                   out + (7 - y) * stride + x, add);
    }
  }
}
#endif

}  // namespace

void transform_block(Coefficients& block, u8* out, ptrdiff_t stride, bool add) {
#if HWY_TARGET == HWY_SCALAR
  plain_inverse_dct(block, out, stride, add);
#else
  if (lies_in_corner(block)) {
    transform_corner(block, out, stride, add);
  } else {
    transform_whole(block, out, stride, add);
  }
  const hn::CappedTag<i16, 64> coefficients;  // no wider than the block
  for (size_t i = 0; i < block.size(); i += hn::Lanes(coefficients)) {
    hn::StoreU(hn::Zero(coefficients), coefficients, &block[i]);
  }
#endif
}

}  // namespace tova::mpeg::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tova::mpeg {

TOVA_SIMD_EXPORT(transform_block);

InverseDct chosen_inverse_dct() { return &TOVA_SIMD_CALL(transform_block); }

}  // namespace tova::mpeg
#endif
