#include "codec/mpeg/prediction.h"

#include <utility>

#include "base/simd_target.h"

// Highway compiles this file once for each instruction set, which lets the compiler use the
// widest vectors for the plain loops too.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "codec/mpeg/prediction.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace tova::mpeg::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

constexpr int kPatchSide = 17;

// `Height` is the number of lines where it is known as the code is compiled, which lets the
// compiler unroll them all, and 0 where it is given.

// Halfway across and down, each sample is the mean of four. The sums across of one line serve
// both the line above it and the line below.
template <int Width, bool Average, int Height>
void interpolate_both(u8* out, ptrdiff_t out_stride, const u8* in, ptrdiff_t stride, int height) {
  if constexpr (Height != 0) height = Height;
  using Words = hn::CappedTag<i16, Width>;  // four samples sum to at most 1020
  constexpr Words words;
  constexpr hn::Rebind<u8, Words> bytes;
  const auto sums_across = [&](const u8* line) {
    return hn::Add(hn::PromoteTo(words, hn::LoadU(bytes, line)),
                   hn::PromoteTo(words, hn::LoadU(bytes, line + 1)));
  };
  for (int x = 0; x < Width; x += static_cast<int>(hn::Lanes(bytes))) {
    auto upper = sums_across(in + x);
    const u8* below = in + stride + x;
    u8* line = out + x;
    // Every height is a multiple of 4, which spares the compiler a way for the lines left over.
    for (int y = 0; y < height; y += 4) {
#pragma GCC unroll 4
      for (int i = 0; i < 4; ++i, below += stride, line += out_stride) {
        const auto lower = sums_across(below);
        auto samples = hn::DemoteTo(
            bytes, hn::ShiftRight<2>(hn::Add(hn::Add(upper, lower), hn::Set(words, i16{2}))));
        if (Average) samples = hn::AverageRound(samples, hn::LoadU(bytes, line));
        hn::StoreU(samples, bytes, line);
        upper = lower;
      }
    }
  }
}

template <int Width, bool HalfX, bool HalfY, bool Average, int Height>
void interpolate(u8* __restrict out, ptrdiff_t out_stride, const u8* __restrict in,
                 ptrdiff_t stride, int height) {
  if constexpr (HalfX && HalfY) {
    return interpolate_both<Width, Average, Height>(out, out_stride, in, stride, height);
  }
  if constexpr (Height != 0) height = Height;
  constexpr hn::CappedTag<u8, Width> bytes;
  for (int y = 0; y < height; y += 4) {
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i, out += out_stride, in += stride) {
      for (int x = 0; x < Width; x += static_cast<int>(hn::Lanes(bytes))) {
        auto samples = hn::LoadU(bytes, in + x);
        if (HalfX || HalfY) {
          samples = hn::AverageRound(samples, hn::LoadU(bytes, in + x + (HalfX ? 1 : stride)));
        }
        if (Average) samples = hn::AverageRound(samples, hn::LoadU(bytes, out + x));
        hn::StoreU(samples, bytes, out + x);
      }
    }
  }
}

using Interpolator = void (*)(u8* out, ptrdiff_t out_stride, const u8* in, ptrdiff_t stride,
                              int height);

// Both chroma planes, which lie alike, in one call.
using PairInterpolator = void (*)(u8* out, u8* other_out, ptrdiff_t out_stride, const u8* in,
                                  const u8* other_in, ptrdiff_t stride, int height);

template <int Width, bool HalfX, bool HalfY, bool Average, int Height>
void interpolate_pair(u8* __restrict out, u8* __restrict other_out, ptrdiff_t out_stride,
                      const u8* __restrict in, const u8* __restrict other_in, ptrdiff_t stride,
                      int height) {
  interpolate<Width, HalfX, HalfY, Average, Height>(out, out_stride, in, stride, height);
  interpolate<Width, HalfX, HalfY, Average, Height>(other_out, out_stride, other_in, stride,
                                                    height);
}

struct Interpolators {
  Interpolator one;
  PairInterpolator two;
};

template <int Width, int Height, size_t... Forms>
constexpr std::array<Interpolators, 8> interpolators_of(std::index_sequence<Forms...> /*forms*/) {
  return {Interpolators{
      interpolate<Width, (Forms & 1) != 0, (Forms & 2) != 0, (Forms & 4) != 0, Height>,
      interpolate_pair<Width, (Forms & 1) != 0, (Forms & 2) != 0, (Forms & 4) != 0, Height>}...};
}

// By half x + 2 half y + 4 average.
template <int Width, int Height>
constexpr auto kInterpolators = interpolators_of<Width, Height>(std::make_index_sequence<8>());

struct Area {
  int x;
  int y;
  int width;
  int height;
};

// Where the area reaches out of the reference, which repeats its edge samples. Kept apart, as it is
// seldom needed and would crowd the common way.
[[gnu::noinline]] void interpolate_over_edge(Interpolator draw, u8* out, ptrdiff_t out_stride,
                                             const Lines<const u8>& source, int x, int y,
                                             Area area) {
  u8 patch[kPatchSide * kPatchSide];
  for (int row = 0; row <= area.height; ++row) {
    const u8* const line = source.at(0, std::clamp(y + row, 0, source.height - 1));
    for (int column = 0; column <= area.width; ++column) {
      patch[row * kPatchSide + column] = line[std::clamp(x + column, 0, source.width - 1)];
    }
  }
  draw(out, out_stride, patch, kPatchSide, area.height);
}

// Where a vector takes an area in the reference, and how it is drawn from there.
struct Placement {
  int x;
  int y;
  const Interpolators* draw;
  bool inside;  // of the reference, which is the rule
};

template <int Height>
HWY_INLINE Placement place(const Lines<const u8>& source, Area area, Vector vector, bool average) {
  const int x = area.x + (vector.x >> 1);
  const int y = area.y + (vector.y >> 1);
  const int half_x = vector.x & 1;
  const int half_y = vector.y & 1;
  const auto& interpolators =
      area.width == 16 ? kInterpolators<16, Height> : kInterpolators<8, Height>;
  const int form = half_x + 2 * half_y + 4 * average;
  return {x, y, &interpolators[static_cast<size_t>(form)],
          x >= 0 && y >= 0 && x + area.width + half_x <= source.width &&
              y + area.height + half_y <= source.height};
}

template <int Height>
HWY_INLINE void predict_block(const Lines<u8>& target, const Lines<const u8>& source, Area area,
                              Vector vector, bool average) {
  const Placement placed = place<Height>(source, area, vector, average);
  u8* const out = target.at(area.x, area.y);
  if (placed.inside) [[likely]] {
    return placed.draw->one(out, target.stride, source.at(placed.x, placed.y), source.stride,
                            area.height);
  }
  interpolate_over_edge(placed.draw->one, out, target.stride, source, placed.x, placed.y, area);
}

// Predicts a luma area and the chroma under it, from lines that `lines` picks out of each plane.
// The chroma planes' shifts are `ShiftX` and `ShiftY`, or the target's where those are negative;
// the luma area's height is `LumaHeight`, or the area's where that is 0.
template <int ShiftX, int ShiftY, int LumaHeight, typename Pick>
HWY_INLINE void predict_planes(const FrameLines<u8>& target, Pick lines, Area luma, Vector vector,
                               bool average) {
  constexpr int kChromaHeight = LumaHeight != 0 && ShiftY >= 0 ? LumaHeight >> ShiftY : 0;
  const auto& [target_luma, source_luma] = lines(0);
  predict_block<LumaHeight>(target_luma, source_luma, luma, vector, average);
  const int shift_x = ShiftX < 0 ? target.shift_x : ShiftX;
  const int shift_y = ShiftY < 0 ? target.shift_y : ShiftY;
  const Area area{luma.x >> shift_x, luma.y >> shift_y, luma.width >> shift_x,
                  luma.height >> shift_y};
  const Vector scaled{shift_x ? vector.x / 2 : vector.x, shift_y ? vector.y / 2 : vector.y};
  const auto& [target_cb, source_cb] = lines(1);
  const auto& [target_cr, source_cr] = lines(2);
  const Placement placed = place<kChromaHeight>(source_cb, area, scaled, average);
  // One call draws both chroma planes, which lie alike in every frame, unless the area reaches out
  // of the reference.
  if (placed.inside) [[likely]] {
    return placed.draw->two(target_cb.at(area.x, area.y), target_cr.at(area.x, area.y),
                            target_cb.stride, source_cb.at(placed.x, placed.y),
                            source_cr.at(placed.x, placed.y), source_cb.stride, area.height);
  }
  predict_block<kChromaHeight>(target_cb, source_cb, area, scaled, average);
  predict_block<kChromaHeight>(target_cr, source_cr, area, scaled, average);
}

// One field of the target from one field of the reference, or the whole of each.
void predict_area(const FrameLines<u8>& target, int field, Area luma,
                  const ReferenceLines& reference, int source_field, Vector vector, bool average) {
  const FrameLines<const u8>* const source = reference[source_field == 1];
  if (!source) return;
  predict_planes<-1, -1, 0>(
      target,
      [&](size_t plane) {
        return std::pair(field_of(target.planes[plane], field),
                         field_of(source->planes[plane], source_field));
      },
      luma, vector, average);
}

// What nearly every macroblock of a frame picture takes: the whole of it from a whole reference.
// Most have chroma of half the width and height, which is worked out with those known.
void predict_whole(const FrameLines<u8>& target, Area luma, const ReferenceLines& reference,
                   Vector vector, bool average) {
  const FrameLines<const u8>* const source = reference[0];
  if (!source) return;
  const auto lines = [&](size_t plane) {
    return std::pair<const Lines<u8>&, const Lines<const u8>&>(target.planes[plane],
                                                               source->planes[plane]);
  };
  if (target.shift_x == 1 && target.shift_y == 1) [[likely]] {
    return predict_planes<1, 1, 16>(target, lines, luma, vector, average);
  }
  predict_planes<-1, -1, 16>(target, lines, luma, vector, average);
}

}  // namespace

void predict(const FrameLines<u8>& target, const Picture& picture, int mb_x, int mb_y,
             const ReferenceLines& reference, const Motion& motion, bool average) {
  const Area whole{16 * mb_x, 16 * mb_y, 16, 16};
  const Area one_field{16 * mb_x, 8 * mb_y, 16, 8};
  const int own_field = picture.is_field() ? picture.parity() : kBothFields;
  const auto predict_one = [&](int field, Area area, int index) {
    const int source_field = field == kBothFields ? kBothFields : motion.fields[index];
    predict_area(target, field, area, reference, source_field, motion.vectors[index], average);
  };
  const auto predict_dual_prime = [&](int field, Area area) {
    predict_area(target, field, area, reference, field, motion.vectors[0], average);
    predict_area(target, field, area, reference, 1 - field, motion.opposite[field], true);
  };
  switch (motion.form) {
    case MotionForm::Whole:
      if (own_field == kBothFields)
        return predict_whole(target, whole, reference, motion.vectors[0], average);
      return predict_one(own_field, whole, 0);
    case MotionForm::Fields:
      for (int field = 0; field < 2; ++field) predict_one(field, one_field, field);
      return;
    case MotionForm::Halves:
      for (int half = 0; half < 2; ++half)
        predict_one(own_field, {whole.x, whole.y + 8 * half, 16, 8}, half);
      return;
    case MotionForm::DualPrime:
      if (picture.is_field()) return predict_dual_prime(own_field, whole);
      for (int field = 0; field < 2; ++field) predict_dual_prime(field, one_field);
      return;
  }
}

}  // namespace tova::mpeg::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tova::mpeg {

TOVA_SIMD_EXPORT(predict);

Predictor chosen_predictor() { return &TOVA_SIMD_CALL(predict); }

}  // namespace tova::mpeg
#endif
