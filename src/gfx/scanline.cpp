#include "gfx/scanline.h"

#include <algorithm>
#include <array>

#include "base/simd_target.h"
#include "gfx/pixel.h"
#include "gfx/wave.h"

// Highway compiles this file once for each instruction set.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "gfx/scanline.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace tova::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

constexpr hn::CappedTag<float, kRowPadding> kFloats;
constexpr hn::RebindToSigned<decltype(kFloats)> kInts;
using Floats = hn::Vec<decltype(kFloats)>;
using Ints = hn::Vec<decltype(kInts)>;

HWY_INLINE Floats all(float value) { return hn::Set(kFloats, value); }
HWY_INLINE Ints all_bits(u32 value) { return hn::Set(kInts, static_cast<i32>(value)); }

HWY_INLINE Ints load(const void* pixels) {
  return hn::LoadU(kInts, static_cast<const i32*>(pixels));
}
HWY_INLINE void store(void* pixels, Ints value) {
  hn::StoreU(value, kInts, static_cast<i32*>(pixels));
}
HWY_INLINE Ints gather(const void* pixels, Ints index) {
  return hn::GatherIndex(kInts, static_cast<const i32*>(pixels), index);
}

template <int Index>
HWY_INLINE Floats channel(Ints pixels) {
  return hn::ConvertTo(kFloats, hn::And(hn::ShiftRight<8 * Index>(pixels), all_bits(0xFF)));
}

HWY_INLINE bool all_have_alpha(Ints pixels, u32 alpha_bits) {
  return hn::AllTrue(kInts, hn::Eq(hn::And(pixels, all_bits(kAlphaBits)), all_bits(alpha_bits)));
}

// Halves go up. Adding a whole half would also carry the number just below one.
HWY_INLINE Floats rounded(Floats value) { return hn::Floor(hn::Add(value, all(0.49999997f))); }

// A level from 0 to 255, rounded, in its place in a pixel.
template <int Index>
HWY_INLINE Ints placed(Floats level) {
  // Adding 2 to the 23rd leaves a whole number in the low bits, for less than a conversion costs.
  const Ints bits = hn::BitCast(kInts, hn::Add(rounded(level), all(1 << 23)));
  return hn::ShiftLeft<8 * Index>(hn::And(bits, all_bits(0xFF)));
}

HWY_INLINE Ints packed(Floats first, Floats second, Floats third, Ints alpha) {
  return hn::Or(hn::Or(placed<0>(first), placed<1>(second)), hn::Or(placed<2>(third), alpha));
}

HWY_INLINE Ints to_window(Ints pixels) {
#if HWY_TARGET != HWY_SCALAR
  // One byte shuffle: blue, green and red in that order, and a zero byte.
  constexpr u8 kNone = 0x80;
  alignas(16) static constexpr u8 kPicks[16] = {
      kBlue,     kGreen,     kRed,     kNone, kBlue + 4,  kGreen + 4,  kRed + 4,  kNone,
      kBlue + 8, kGreen + 8, kRed + 8, kNone, kBlue + 12, kGreen + 12, kRed + 12, kNone};
  const hn::Repartition<u8, decltype(kInts)> bytes;
  return hn::BitCast(
      kInts, hn::TableLookupBytesOr0(hn::BitCast(bytes, pixels), hn::LoadDup128(bytes, kPicks)));
#else
  const Ints red = hn::ShiftLeft<16>(hn::And(pixels, all_bits(0xFF)));
  const Ints blue = hn::And(hn::ShiftRight<16>(pixels), all_bits(0xFF));
  return hn::Or(hn::Or(red, blue), hn::And(pixels, all_bits(0xFF00)));
#endif
}

// Stands in for the draw mode when the target is `PixelTarget::Sum`.
constexpr u32 kSumMode = ~u32{0};

// Source `s` onto destination `d`, both from 0 to 255, at opacity `a`.
template <u32 Mode>
HWY_INLINE Floats blend_channel(Floats s, Floats d, Floats a) {
  using namespace draw_mode;
  using hn::Add, hn::Div, hn::Max, hn::Min, hn::Mul, hn::Sub;
  const Floats full = all(255);
  if constexpr (Mode == kNormal) return Add(Mul(s, a), Mul(d, Sub(all(1), a)));
  if constexpr (Mode == kAdditive) return Min(Add(Mul(s, a), d), full);
  if constexpr (Mode == kMultiply) return Div(Mul(s, d), full);
  if constexpr (Mode == kSquare) return Div(Mul(d, d), full);
  if constexpr (Mode == kScreen) return Add(Mul(Sub(all(1), Div(d, full)), s), d);
  if constexpr (Mode == kDarken) return Min(s, d);
  if constexpr (Mode == kLighten) return Max(s, d);
  if constexpr (Mode == kAdd) return Min(Add(s, d), full);
  if constexpr (Mode == kSubtract) return Max(Sub(d, s), all(0));
  if constexpr (Mode == kSumMode) return Min(Add(rounded(Mul(s, a)), d), full);
  return s;
}

template <int Index>
HWY_INLINE Floats tinted(Ints pixels, float tint, bool whole_levels) {
  const Floats level = hn::Mul(channel<Index>(pixels), all(tint));
  return whole_levels ? hn::Floor(level) : level;
}

template <u32 Mode>
HWY_INLINE Ints blend_pixels(Ints dst, Ints src, ColorF tint, PixelTarget target) {
  const bool window = target == PixelTarget::Window;
  const Floats red = tinted<kRed>(src, tint.r, window);
  const Floats green = tinted<kGreen>(src, tint.g, window);
  const Floats blue = tinted<kBlue>(src, tint.b, window);
  const Floats alpha = tinted<kAlpha>(src, tint.a, window);
  const Floats a = hn::Div(alpha, all(255));
  Ints top = all_bits(window ? 0 : kAlphaBits);
  if (Mode == kSumMode || target == PixelTarget::KeepAlpha) {
    top = placed<kAlpha>(
        blend_channel<Mode>(alpha, channel<kAlpha>(dst), Mode == kSumMode ? all(1) : a));
  }
  return packed(blend_channel<Mode>(window ? blue : red, channel<0>(dst), a),
                blend_channel<Mode>(green, channel<1>(dst), a),
                blend_channel<Mode>(window ? red : blue, channel<2>(dst), a), top);
}

// A single lane cannot be cut in halves; there the float form serves alone.
#if HWY_TARGET != HWY_SCALAR
constexpr bool kBlendsInWholeNumbers = true;
constexpr hn::Repartition<u16, decltype(kInts)> kHalves;
using Halves = hn::Vec<decltype(kHalves)>;

// Red and blue, each in the low byte of one half of its pixel's word.
HWY_INLINE Halves red_and_blue(Ints pixels) {
  return hn::BitCast(kHalves, hn::And(pixels, all_bits(0x00FF00FF)));
}

// (s * a + d * (255 - a)) / 255, rounded, in each half. The exact quotient is never closer than
// 1/510 to a half, so the float form's error, far smaller, never moves it across one: both round
// alike.
HWY_INLINE Halves over_in_halves(Halves s, Halves d, Halves a) {
  // The sum is (s - d) * a + 255 * d, which wraps round in 16 bits to the same number below 2^16.
  const Halves times_255 = hn::Sub(hn::ShiftLeft<8>(d), d);
  const Halves sum = hn::Add(hn::Add(hn::Mul(hn::Sub(s, d), a), times_255), hn::Set(kHalves, 127));
  // The quotient by 255 of any 16-bit number is its product with 0x8081, shifted by 23.
  return hn::ShiftRight<7>(hn::MulHigh(sum, hn::Set(kHalves, 0x8081)));
}

// Picked, gives a zero byte.
constexpr u8 kNoByte = 0x80;

// Each pixel's bytes at `Byte0` and `Byte1`, one in each half of its word.
template <u8 Byte0, u8 Byte1>
HWY_INLINE Halves pick_pair(Ints pixels) {
  constexpr u8 kNone = kNoByte;
  alignas(16) static constexpr u8 kPicks[16] = {
      Byte0,     kNone, Byte1,     kNone, Byte0 + 4,  kNone, Byte1 + 4,  kNone,
      Byte0 + 8, kNone, Byte1 + 8, kNone, Byte0 + 12, kNone, Byte1 + 12, kNone};
  const hn::Repartition<u8, decltype(kInts)> bytes;
  return hn::BitCast(
      kHalves, hn::TableLookupBytesOr0(hn::BitCast(bytes, pixels), hn::LoadDup128(bytes, kPicks)));
}

// The normal blend of a source with untinted colours at the opacity `a` in both halves of each
// pixel's word, in whole numbers, with the bytes of the float form.
HWY_INLINE Ints over_in_whole_numbers(Ints dst, Ints src, Halves a, PixelTarget target) {
  // A window has blue below red.
  const Halves red_blue =
      target == PixelTarget::Window ? pick_pair<kBlue, kRed>(src) : red_and_blue(src);
  const Ints low = hn::BitCast(kInts, over_in_halves(red_blue, red_and_blue(dst), a));
  // A window's alpha blends nothing onto nothing, which gives the zero it must hold.
  const auto green_alpha = [&](Ints pixels) {
    return target == PixelTarget::Window ? pick_pair<kGreen, kNoByte>(pixels)
                                         : pick_pair<kGreen, kAlpha>(pixels);
  };
  const Ints high = hn::BitCast(kInts, over_in_halves(green_alpha(src), green_alpha(dst), a));
  const Ints blended = hn::Or(low, hn::ShiftLeft<8>(high));
  return target == PixelTarget::Opaque ? hn::Or(blended, all_bits(kAlphaBits)) : blended;
}

HWY_INLINE Ints over_in_whole_numbers(Ints dst, Ints src, PixelTarget target) {
  return over_in_whole_numbers(dst, src, pick_pair<kAlpha, kAlpha>(src), target);
}

// A window truncates the faded alpha to a whole level, by the float form's own operations, and
// leaves untinted colours as they are: what follows is the untinted blend at that level.
HWY_INLINE Ints faded_over_in_whole_numbers(Ints dst, Ints src, float opacity) {
  const Ints alpha = hn::ConvertTo(kInts, tinted<kAlpha>(src, opacity, true));
  const Halves a = hn::BitCast(kHalves, hn::Or(alpha, hn::ShiftLeft<16>(alpha)));
  return over_in_whole_numbers(dst, src, a, PixelTarget::Window);
}
#else
constexpr bool kBlendsInWholeNumbers = false;
HWY_INLINE Ints over_in_whole_numbers(Ints, Ints, PixelTarget) { return all_bits(0); }
HWY_INLINE Ints faded_over_in_whole_numbers(Ints, Ints, float) { return all_bits(0); }
#endif

// Most of a picture is either transparent or opaque, and needs no arithmetic.
template <u32 Mode>
HWY_NOINLINE void blend_vectors(u8* dst, const u8* src, size_t bytes, const BlendStyle style) {
  using namespace draw_mode;
  constexpr bool kUsesAlpha = Mode == kNormal || Mode == kAdditive || Mode == kSumMode;
  const bool copies_opaque = (Mode == kNormal || Mode == kCopy) && style.tint == ColorF{};
  for (size_t at = 0; at < bytes; at += hn::Lanes(kInts) * kBytesPerPixel) {
    const Ints source = load(src + at);
    if (copies_opaque && all_have_alpha(source, kAlphaBits)) {
      store(dst + at, style.target == PixelTarget::Window ? to_window(source) : source);
    } else if (kUsesAlpha && all_have_alpha(source, 0)) {
      continue;
    } else {
      store(dst + at, blend_pixels<Mode>(load(dst + at), source, style.tint, style.target));
    }
  }
}

// The normal blend of an untinted source, or of a faded one into a window, in whole numbers. Its
// loops are apart from the float form's, so that each keeps its registers, and one for each target,
// which leaves them no test of it to make.
template <PixelTarget Target, bool Faded>
HWY_NOINLINE void blend_in_whole_numbers(u8* dst, const u8* src, size_t bytes,
                                         const BlendStyle style) {
  for (size_t at = 0; at < bytes; at += hn::Lanes(kInts) * kBytesPerPixel) {
    const Ints source = load(src + at);
    if (!Faded && all_have_alpha(source, kAlphaBits)) {
      store(dst + at, Target == PixelTarget::Window ? to_window(source) : source);
    } else if (all_have_alpha(source, 0)) {
      continue;
    } else {
      const Ints below = load(dst + at);
      store(dst + at, Faded ? faded_over_in_whole_numbers(below, source, style.tint.a)
                            : over_in_whole_numbers(below, source, Target));
    }
  }
}

HWY_NOINLINE void unpremultiply_vectors(u8* dst, const u8* src, size_t bytes, BlendStyle) {
  for (size_t at = 0; at < bytes; at += hn::Lanes(kInts) * kBytesPerPixel) {
    const Ints pixels = load(src + at);
    if (all_have_alpha(pixels, kAlphaBits)) continue;
    const Floats full = all(255);
    const Floats gain = hn::Div(full, hn::Max(channel<kAlpha>(pixels), all(1)));
    store(dst + at, packed(hn::Min(hn::Mul(channel<kRed>(pixels), gain), full),
                           hn::Min(hn::Mul(channel<kGreen>(pixels), gain), full),
                           hn::Min(hn::Mul(channel<kBlue>(pixels), gain), full),
                           hn::And(pixels, all_bits(kAlphaBits))));
  }
}

using VectorLoop = void (*)(u8* dst, const u8* src, size_t bytes, BlendStyle style);

VectorLoop blend_loop(const BlendStyle& style) {
  using namespace draw_mode;
  static constexpr VectorLoop kByMode[] = {
      blend_vectors<kNormal>,   blend_vectors<kNormal>,   blend_vectors<kAdditive>,
      blend_vectors<kMultiply>, blend_vectors<kSquare>,   blend_vectors<kMultiply>,
      blend_vectors<kScreen>,   blend_vectors<kDarken>,   blend_vectors<kLighten>,
      blend_vectors<kAdd>,      blend_vectors<kSubtract>, blend_vectors<kCopy>};
  if (style.target == PixelTarget::Sum) return blend_vectors<kSumMode>;
  const VectorLoop loop = kByMode[style.mode <= kCopy ? style.mode : kNormal];
  if (!kBlendsInWholeNumbers || loop != kByMode[kNormal]) return loop;
  const bool window = style.target == PixelTarget::Window;
  if (style.tint == ColorF{}) {
    if (window) return blend_in_whole_numbers<PixelTarget::Window, false>;
    return style.target == PixelTarget::Opaque
               ? blend_in_whole_numbers<PixelTarget::Opaque, false>
               : blend_in_whole_numbers<PixelTarget::KeepAlpha, false>;
  }
  if (window && style.tint == ColorF{1, 1, 1, style.tint.a}) {
    return blend_in_whole_numbers<PixelTarget::Window, true>;
  }
  return loop;
}

// Runs the loop over the whole vectors of a row, then over a padded copy of what is left.
void run_over_row(VectorLoop loop, u8* dst, const u8* src, size_t count, const BlendStyle& style) {
  const size_t rest = count % hn::Lanes(kInts) * kBytesPerPixel;
  const size_t whole = count * kBytesPerPixel - rest;
  loop(dst, src, whole, style);
  if (rest == 0) return;
  HWY_ALIGN u8 dst_rest[hn::MaxLanes(kInts) * kBytesPerPixel] = {};
  HWY_ALIGN u8 src_rest[sizeof dst_rest] = {};
  std::memcpy(dst_rest, dst + whole, rest);
  std::memcpy(src_rest, src + whole, rest);
  loop(dst_rest, src_rest, rest, style);
  std::memcpy(dst + whole, dst_rest, rest);
}

// Each pixel's byte `Index`, in one instruction where `channel` takes two.
template <int Index>
HWY_INLINE Floats level(Ints pixels) {
#if HWY_TARGET != HWY_SCALAR
  if constexpr (Index == 1 || Index == 2) {
    return hn::ConvertTo(kFloats, hn::BitCast(kInts, pick_pair<Index, kNoByte>(pixels)));
  }
  if constexpr (Index == 3) {
    const hn::RebindToUnsigned<decltype(kInts)> words;
    return hn::ConvertTo(kFloats,
                         hn::BitCast(kInts, hn::ShiftRight<24>(hn::BitCast(words, pixels))));
  }
#endif
  return channel<Index>(pixels);
}

// A texel's four levels, from 0 to 255.
struct Texels {
  explicit Texels(Ints pixels)
      : red(level<kRed>(pixels)),
        green(level<kGreen>(pixels)),
        blue(level<kBlue>(pixels)),
        alpha(level<kAlpha>(pixels)) {}

  Floats red, green, blue, alpha;
};

// The weighted sum of a pixel's taps, and of their weights.
struct TapSum {
  Floats red, green, blue, alpha;
};

// The first tap starts the sums, as adding it to zero would: x + 0 is x for every weighted level.
template <bool First>
HWY_INLINE void add_tap(const Texels& texels, Floats weight, TapSum& sum) {
  weight = hn::Mul(weight, texels.alpha);
  const Floats red = hn::Mul(weight, texels.red);
  const Floats green = hn::Mul(weight, texels.green);
  const Floats blue = hn::Mul(weight, texels.blue);
  if constexpr (First) {
    sum = {red, green, blue, weight};
  } else {
    sum = {hn::Add(sum.red, red), hn::Add(sum.green, green), hn::Add(sum.blue, blue),
           hn::Add(sum.alpha, weight)};
  }
}

// The four levels rounded, in their places in a pixel. A sample's levels are weighted means of
// levels, so no float error takes one to 255.5, and each rounded level is a whole number below 256.
HWY_INLINE Ints packed_levels(Floats red, Floats green, Floats blue, Floats alpha) {
#if HWY_TARGET != HWY_SCALAR
  // Added to 2 to the 23rd, a whole number stands in the low bits; shifted left by a byte, the
  // exponent above them leaves the word.
  const auto bits = [](Floats level) {
    return hn::BitCast(kInts, hn::Add(rounded(level), all(1 << 23)));
  };
  const Ints red_green = hn::Or(bits(red), hn::ShiftLeft<8>(bits(green)));
  const Ints blue_alpha = hn::ShiftLeft<16>(hn::Or(bits(blue), hn::ShiftLeft<8>(bits(alpha))));
  const hn::Repartition<u16, decltype(kInts)> halves;
  return hn::BitCast(kInts,
                     hn::OddEven(hn::BitCast(halves, blue_alpha), hn::BitCast(halves, red_green)));
#else
  return packed(red, green, blue, placed<kAlpha>(alpha));
#endif
}

HWY_INLINE Ints sampled(const TapSum& sum) {
  const Floats gain = hn::Div(all(1), hn::Max(sum.alpha, all(kNearZero)));
  return packed_levels(hn::Mul(sum.red, gain), hn::Mul(sum.green, gain), hn::Mul(sum.blue, gain),
                       sum.alpha);
}

// Samples `Rows` rows that read the same texture rows, so that each vector of texels is fetched
// and taken apart once for all of them. Every pixel goes through the same operations, in the same
// order, as it would alone.
template <size_t Rows>
HWY_INLINE void sample_shared_rows(u32* const* out, const float* lower_weights, size_t begin,
                                   size_t end, const u8* upper, const u8* lower,
                                   const ColumnTaps& columns) {
  std::array<Floats, Rows> up, down;
  for (size_t r = 0; r < Rows; ++r) {
    up[r] = all(1 - lower_weights[r]);
    down[r] = all(lower_weights[r]);
  }
  const size_t lanes = hn::Lanes(kInts);
  const bool prepared = columns.lanes == lanes;
  for (size_t i = begin, vector = begin / lanes; i < end; i += lanes, ++vector) {
    const i32 load_at = prepared ? columns.load_at[vector] : -1;
    std::array<Ints, 4> taps;  // upper first, upper second, lower first, lower second
    if (load_at >= 0) {
      const Ints above = load(upper + static_cast<size_t>(load_at) * kBytesPerPixel);
      const Ints below = load(lower + static_cast<size_t>(load_at) * kBytesPerPixel);
      const auto from_first = hn::IndicesFromVec(kInts, load(&columns.first_in_load[i]));
      const auto from_second = hn::IndicesFromVec(kInts, load(&columns.second_in_load[i]));
      taps = {hn::TableLookupLanes(above, from_first), hn::TableLookupLanes(above, from_second),
              hn::TableLookupLanes(below, from_first), hn::TableLookupLanes(below, from_second)};
    } else {
      const Ints first = load(&columns.first[i]);
      const Ints second = load(&columns.second[i]);
      taps = {gather(upper, first), gather(upper, second), gather(lower, first),
              gather(lower, second)};
    }
    const Floats right = hn::LoadU(kFloats, &columns.weight[i]);
    const Floats left = prepared ? hn::LoadU(kFloats, &columns.left[i]) : hn::Sub(all(1), right);
    std::array<TapSum, Rows> sums;
    const Texels upper_first(taps[0]);
    for (size_t r = 0; r < Rows; ++r) add_tap<true>(upper_first, hn::Mul(left, up[r]), sums[r]);
    const Texels upper_second(taps[1]);
    for (size_t r = 0; r < Rows; ++r) add_tap<false>(upper_second, hn::Mul(right, up[r]), sums[r]);
    const Texels lower_first(taps[2]);
    for (size_t r = 0; r < Rows; ++r) add_tap<false>(lower_first, hn::Mul(left, down[r]), sums[r]);
    const Texels lower_second(taps[3]);
    for (size_t r = 0; r < Rows; ++r) {
      add_tap<false>(lower_second, hn::Mul(right, down[r]), sums[r]);
      store(out[r] + i, sampled(sums[r]));
    }
  }
}

// `wave_at`, times the amplitude.
HWY_INLINE Floats displacement(Floats coordinate, float phase, float amplitude) {
  const Floats steps = hn::Add(hn::Mul(coordinate, all(wave::kSteps)), all(phase * wave::kSteps));
  const Floats turns = hn::Add(hn::Mul(steps, all(wave::kTurnsPerStep)), all(wave::kLead));
  const Floats angle =
      hn::Sub(hn::Mul(hn::Sub(turns, hn::Floor(turns)), all(wave::kTau)), all(wave::kPi));
  const Floats square = hn::Mul(angle, angle);
  Floats cosine = all(0);
  for (const float term : wave::kCosineTerms) cosine = hn::Add(hn::Mul(cosine, square), all(term));
  return hn::Mul(hn::Mul(cosine, all(amplitude)), all(wave::kGain));
}

// Clamped as an integer, so that not even a NaN can leave the texture.
HWY_INLINE Ints texel_at(Floats coordinate, u32 size) {
  const Floats scaled = hn::Mul(coordinate, all(static_cast<float>(size)));
  const Floats positive = hn::IfThenElseZero(hn::Gt(scaled, all(0)), scaled);
  return hn::Min(hn::ConvertTo(kInts, positive), all_bits(size - 1));
}

}  // namespace

void blend_row(u8* dst, const u8* src, size_t count, const BlendStyle& style) {
  run_over_row(blend_loop(style), dst, src, count, style);
}

void unpremultiply_row(u8* pixels, size_t count) {
  run_over_row(unpremultiply_vectors, pixels, pixels, count, {});
}

namespace {

// A magnified row reads few texels for a vector of pixels: where they fit in one vector, loads and
// shuffles fetch what gathers would. `second` is `columns.second`, or `first` where there is none.
void prepare_loads(ColumnTaps& columns, const std::vector<i32>& second, size_t count, u32 width) {
  const size_t lanes = hn::Lanes(kInts);
  const size_t padded = (count + lanes - 1) / lanes * lanes;
  columns.first_in_load.assign(padded, 0);
  columns.second_in_load.assign(padded, 0);
  columns.load_at.clear();
  for (size_t at = 0; at < count; at += lanes) {
    const size_t end = std::min(at + lanes, count);
    const i32 low = *std::min_element(&columns.first[at], &columns.first[end]);
    const i32 high = *std::max_element(&second[at], &second[end]);
    const bool fits = high - low < static_cast<i32>(lanes) && low >= 0 &&
                      i64{low} + static_cast<i64>(lanes) <= i64{width};
    columns.load_at.push_back(fits ? low : -1);
    for (size_t i = at; fits && i < end; ++i) {
      columns.first_in_load[i] = columns.first[i] - low;
      columns.second_in_load[i] = second[i] - low;
    }
  }
  columns.lanes = lanes;
}

}  // namespace

void prepare_column_taps(ColumnTaps& columns, size_t count, u32 width) {
  const size_t lanes = hn::Lanes(kInts);
  const size_t padded = (count + lanes - 1) / lanes * lanes;
  columns.left.resize(padded);
  for (size_t i = 0; i < padded; ++i) columns.left[i] = 1 - columns.weight[i];
  prepare_loads(columns, columns.second, count, width);
}

void prepare_nearest_columns(ColumnTaps& columns, size_t count, u32 width) {
  prepare_loads(columns, columns.first, count, width);
}

void pick_texels(u32* out, const u8* texels, const ColumnTaps& columns, size_t count) {
  const size_t lanes = hn::Lanes(kInts);
  const bool prepared = columns.lanes == lanes;
  for (size_t i = 0, vector = 0; i < count; i += lanes, ++vector) {
    const i32 load_at = prepared ? columns.load_at[vector] : -1;
    if (load_at >= 0) {
      const Ints loaded = load(texels + static_cast<size_t>(load_at) * kBytesPerPixel);
      const auto from = hn::IndicesFromVec(kInts, load(&columns.first_in_load[i]));
      store(out + i, hn::TableLookupLanes(loaded, from));
    } else {
      store(out + i, gather(texels, load(&columns.first[i])));
    }
  }
}

void sample_bilinear_rows(std::span<u32* const> out, std::span<const float> lower_weights,
                          size_t begin, size_t end, const u8* upper, const u8* lower,
                          const ColumnTaps& columns) {
  if (out.size() == 2) {
    sample_shared_rows<2>(out.data(), lower_weights.data(), begin, end, upper, lower, columns);
  } else {
    sample_shared_rows<1>(out.data(), lower_weights.data(), begin, end, upper, lower, columns);
  }
}

void sample_line(u32* out, size_t count, const RgbaImage& texture, Vec2f start, Vec2f step,
                 const std::optional<RasterWave>& fx) {
  const u8* const texels = texture.pixels.data();
  const Floats lanes = hn::Iota(kFloats, 0);
  for (size_t i = 0; i < count; i += hn::Lanes(kInts)) {
    const Floats along = hn::Add(lanes, all(static_cast<float>(i)));
    const Floats u = hn::Add(all(start.x), hn::Mul(along, all(step.x)));
    const Floats v = hn::Add(all(start.y), hn::Mul(along, all(step.y)));
    const Ints column =
        texel_at(fx ? hn::Add(u, displacement(v, fx->phase, fx->amp_x)) : u, texture.width);
    const Ints row =
        texel_at(fx ? hn::Add(v, displacement(u, fx->phase, fx->amp_y)) : v, texture.height);
    store(out + i, gather(texels, hn::Add(hn::Mul(row, all_bits(texture.width)), column)));
  }
}

}  // namespace tova::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tova {

TOVA_SIMD_EXPORT(blend_row);
TOVA_SIMD_EXPORT(unpremultiply_row);
TOVA_SIMD_EXPORT(prepare_column_taps);
TOVA_SIMD_EXPORT(prepare_nearest_columns);
TOVA_SIMD_EXPORT(pick_texels);
TOVA_SIMD_EXPORT(sample_bilinear_rows);
TOVA_SIMD_EXPORT(sample_line);

void blend_row(u8* dst, const u8* src, size_t count, const BlendStyle& style) {
  const auto unit = [](float value) { return clamp_to(value, 1.0f); };
  const ColorF tint{unit(style.tint.r), unit(style.tint.g), unit(style.tint.b), unit(style.tint.a)};
  TOVA_SIMD_CALL(blend_row)(dst, src, count, BlendStyle{style.mode, tint, style.target});
}

void unpremultiply_row(u8* pixels, size_t count) {
  TOVA_SIMD_CALL(unpremultiply_row)(pixels, count);
}

void prepare_column_taps(ColumnTaps& columns, size_t count, u32 width) {
  TOVA_SIMD_CALL(prepare_column_taps)(columns, count, width);
}

void prepare_nearest_columns(ColumnTaps& columns, size_t count, u32 width) {
  TOVA_SIMD_CALL(prepare_nearest_columns)(columns, count, width);
}

void pick_texels(u32* out, const u8* texels, const ColumnTaps& columns, size_t count) {
  TOVA_SIMD_CALL(pick_texels)(out, texels, columns, count);
}

void sample_bilinear_rows(std::span<u32* const> out, std::span<const float> lower_weights,
                          size_t begin, size_t end, const u8* upper, const u8* lower,
                          const ColumnTaps& columns) {
  TOVA_SIMD_CALL(sample_bilinear_rows)(out, lower_weights, begin, end, upper, lower, columns);
}

void sample_line(u32* out, size_t count, const RgbaImage& texture, Vec2f start, Vec2f step,
                 const std::optional<RasterWave>& fx) {
  TOVA_SIMD_CALL(sample_line)(out, count, texture, start, step, fx);
}

}  // namespace tova
#endif
