/*
 * Builds motion-compensated predictions and remaps whole planes. A vector's fraction picks the
 * luma path: quarter-sample fractions go through a table of bicubic filters instantiated per size
 * and fraction, while whole-sample and bilinear vectors go to `bilinear_predict`, as chroma does.
 * Forward predictions are written straight into the picture. The backward half of an interpolated
 * macroblock goes through a small buffer and is averaged in, so the forward half must be there
 * first.
 */
#include "codec/wmv/vc1/compensation.h"

namespace tova::wmv::vc1 {
namespace {

// The bicubic filter of one fraction, over the samples at -1, 0, 1 and 2.
struct Taps {
  // The weights add up to 1 << `shift`: 64 for the quarter positions and 16 for the half.
  i16 weights[4];
  int shift;       // that undoes the gain
  // The second pass shifts by 7, so the first takes what is left: for two quarter filters (5 + 5)
  // / 2 = 5, making 12 in all; for two half filters 1, making 8.
  int half_shift;  // its share of the first pass's shift when there are two, doubled

  template <typename T>
  int sum(const T* at, std::ptrdiff_t step) const {
    return weights[0] * at[-step] + weights[1] * at[0] + weights[2] * at[step] +
           weights[3] * at[2 * step];
  }
};

constexpr Taps kTaps[] = {
    {{-4, 53, 18, -3}, 6, 5}, {{-1, 9, 9, -1}, 4, 1}, {{-3, 18, 53, -4}, 6, 5}};

// Sums of bytes fit 16 bits; saying so, with the shift a constant, doubles the lanes.
template <int Size, int Fraction>
void filter_one_way(Target target, Source source, std::ptrdiff_t step, int rounds_down) {
  constexpr Taps kFilter = kTaps[Fraction - 1];
  // Exact halves go up when `rounds_down` is 0 and down when it is 1: with a shift of 6 the bias
  // is 32 or 31.
  const int bias = (1 << (kFilter.shift - 1)) - rounds_down;
  for (int y = 0; y < Size; ++y) {
    u8* __restrict out = target.row(y);
    const u8* in = source.row(y);
#pragma GCC unroll 1
    for (int x = 0; x < Size; ++x) {
      out[x] =
          clamp_sample<i16>(static_cast<i16>(kFilter.sum(in + x, step) + bias) >> kFilter.shift);
    }
  }
}

template <int Size, int Fx, int Fy>
void filter_both_ways(Target target, Source source, int rnd) {
  constexpr Taps kAcross = kTaps[Fx - 1];
  constexpr Taps kDown = kTaps[Fy - 1];
  constexpr int kShift = (kAcross.half_shift + kDown.half_shift) / 2;
  const int bias = (1 << (kShift - 1)) - 1 + rnd;
  // The second pass needs one column to the left and two to the right, hence `Size` + 3; column 0
  // is the sample at x = -1.
  i16 between[Size][Size + 3];
  for (int y = 0; y < Size; ++y) {
    const u8* in = source.row(y) - 1;
    const auto filter_down = [&](int first, int count) {
#pragma GCC unroll 1
      for (int x = first; x < first + count; ++x) {
        between[y][x] = static_cast<i16>(kDown.sum(in + x, source.stride) + bias) >> kShift;
      }
    };
    filter_down(0, Size);
    // For `Size` 8 this covers columns 3 to 10, and for 16 columns 11 to 18. The overlap computes
    // the same values again, which is harmless.
    filter_down(Size - 5, 8);  // the last three, as a whole vector
  }
  // These sums fit 16 bits too, once they are centred on zero.
  for (int y = 0; y < Size; ++y) {
    u8* __restrict out = target.row(y);
#pragma GCC unroll 1
    for (int x = 0; x < Size; ++x) {
      constexpr int kMiddle = 128;
      // The first pass can reach 566 with quarter filters, and 566 * 71 = 40186 overflows an i16;
      // less 16384 it is 23802. Since 16384 is 128 << 7, adding 128 after the shift restores the
      // value exactly.
      const auto sum =
          static_cast<i16>(kAcross.sum(&between[y][x + 1], 1) + 64 - rnd - kMiddle * 128);
      out[x] = clamp_sample<i16>((sum >> 7) + kMiddle);
    }
  }
}

template <int Size, int Fx, int Fy>
void bicubic(Target target, Source source, int rnd) {
  // With both fractions zero no branch is compiled and nothing is written; `predict_luma` never
  // calls that entry.
  if constexpr (Fx != 0 && Fy != 0) {
    filter_both_ways<Size, Fx, Fy>(target, source, rnd);
  } else if constexpr (Fx != 0) {
    filter_one_way<Size, Fx>(target, source, 1, rnd);
  } else if constexpr (Fy != 0) {
    // The vertical pass rounds the opposite way to the horizontal one for the same `rnd`.
    filter_one_way<Size, Fy>(target, source, source.stride, 1 - rnd);
  }
}

template <int Size, size_t... Fractions>
constexpr auto bicubic_filters(std::index_sequence<Fractions...>) {
  // The index is the x fraction plus four times the y fraction, as `predict_luma` computes it:
  // entry 6 has x fraction 2 and y fraction 1.
  return std::array{&bicubic<Size, Fractions % 4, Fractions / 4>...};
}

template <int Size>
void predict_luma(const Compensator& how, Target target, const Picture& reference, BlockPos at,
                  MotionVector mv) {
  static constexpr auto kFilters = bicubic_filters<Size>(std::make_index_sequence<16>());
  // The mask and the arithmetic shift below agree for negative vectors too: -3 gives fraction 1
  // and whole part -1, which is -3/4.
  const int fractions = (mv.x & 3) + 4 * (mv.y & 3);
  if (how.bilinear || fractions == 0) {
    // Clearing the low bit brings quarter positions down to half samples: 7 becomes 6 and -3
    // becomes -4. Whole-sample vectors are unchanged by it.
    return bilinear_predict<Size>(target, reference, at, {mv.x & ~1, mv.y & ~1}, how.rnd);
  }
  const ReferenceWindow window(reference.planes[kLuma], 8 * at.x + (mv.x >> 2),
                               8 * at.y + (mv.y >> 2), Size);
  kFilters[fractions](target, window.source(), how.rnd);
}

// FASTUVMC keeps to half samples. `toward_zero` is 1, or -1 to round away from it.
MotionVector chroma_offset(const Compensator& how, MotionVector luma, int toward_zero) {
  const MotionVector mv = chroma_vector(luma);
  if (!how.fastuvmc) return mv;
  // The remainder keeps the sign of the vector, so 3 becomes 2 and -3 becomes -2; with
  // `toward_zero` at -1 they become 4 and -4.
  return {mv.x - toward_zero * (mv.x % 2), mv.y - toward_zero * (mv.y % 2)};
}

template <typename Map>
void map_plane(const Picture& from, Picture& to, int plane, Map map) {
  std::ranges::transform(from.planes[plane].samples(), to.planes[plane].samples().begin(),
                         [map](int sample) { return clamp_sample(map(sample)); });
}

}  // namespace

// Two vectors are averaged, three give their median, and four the mean of the middle two in each
// component. A span of another size must not be passed, as the last case reads four entries.
MotionVector chroma_source_vector(std::span<const MotionVector> v) {
  if (v.size() == 2) return {(v[0].x + v[1].x) / 2, (v[0].y + v[1].y) / 2};
  if (v.size() == 3) return median(v[0], v[1], v[2]);
  const auto middle = [](i32 a, i32 b, i32 c, i32 d) {
    // The larger minimum and the smaller maximum of the pairs are the two middle values: 1, 9, 4,
    // 6 gives 4 and 6, hence 5.
    return (std::max(std::min(a, b), std::min(c, d)) + std::min(std::max(a, b), std::max(c, d))) /
           2;
  };
  return {middle(v[0].x, v[1].x, v[2].x, v[3].x), middle(v[0].y, v[1].y, v[2].y, v[3].y)};
}

void Compensator::motion_compensate(MacroblockPos mb, const Picture& reference,
                                    MotionVector mv) const {
  predict_luma<16>(*this, target_at(picture, mb.block(0)), reference, mb.block(0), mv);
  compensate_chroma(mb, reference, mv);
}

void Compensator::predict_luma_block(BlockPos at, const Picture& reference, MotionVector mv) const {
  predict_luma<8>(*this, target_at(picture, at), reference, at, mv);
}

void Compensator::compensate_chroma(MacroblockPos mb, const Picture& reference,
                                    MotionVector mv) const {
  const MotionVector offset = chroma_offset(*this, mv, 1);
  for (int block = kLumaBlocks; block < kBlocks; ++block) {
    bilinear_predict<8>(target_at(picture, mb.block(block)), reference, mb.block(block), offset,
                        rnd);
  }
}

void Compensator::blend_macroblock(MacroblockPos mb, const Picture& reference,
                                   MotionVector mv) const {
  // Used first as a 16x16 luma block with stride 16, then again for each 8x8 chroma block with
  // stride 8.
  u8 half[16 * 16];
  predict_luma<16>(*this, {half, 16}, reference, mb.block(0), mv);
  average_into<16>(target_at(picture, mb.block(0)), {half, 16});
  for (int block = kLumaBlocks; block < kBlocks; ++block) {
    // Odd chroma vectors of this half round away from zero under FASTUVMC, unlike those in
    // `compensate_chroma`.
    bilinear_predict<8>({half, 8}, reference, mb.block(block), chroma_offset(*this, mv, -1), rnd);
    average_into<8>(target_at(picture, mb.block(block)), {half, 8});
  }
}

void apply_intensity_compensation(const Picture& from, Picture& to,
                                  IntensityCompensation intensity) {
  const bool inverts = intensity.lumscale == 0;
  // A scale of 64 is unity, so `lumscale` 32 keeps the contrast. Zero selects inversion: with
  // `lumshift` 0, luma 55 becomes 255 - 55 = 200.
  const int scale = inverts ? -64 : intensity.lumscale + 32;
  const int shift = 64 * (inverts ? 255 - 2 * intensity.lumshift : intensity.lumshift);
  map_plane(from, to, kLuma, [=](int y) { return (scale * y + shift + 32) >> 6; });
  for (const int plane : {kCb, kCr}) {
    // Chroma is scaled about its neutral value 128 and takes no shift. Inverting 0 gives 256,
    // which the clamp in `map_plane` brings to 255.
    map_plane(from, to, plane, [=](int c) { return 128 + ((scale * (c - 128) + 32) >> 6); });
  }
}

void reduce_range(const Picture& from, Picture& to) {
  for (int plane = 0; plane < kPlanes; ++plane) {
    // Squeezes 0..255 into 64..191: 200 becomes 164.
    map_plane(from, to, plane, [](int sample) { return sample / 2 + 64; });
  }
}

void expand_range(const Picture& from, Picture& to) {
  for (int plane = 0; plane < kPlanes; ++plane) {
    // Undoes `reduce_range` but for the lost low bit: 164 becomes 200, whether it came from 200 or
    // 201. Samples outside 64..191 are clamped.
    map_plane(from, to, plane, [](int sample) { return 2 * sample - 128; });
  }
}

}  // namespace tova::wmv::vc1
