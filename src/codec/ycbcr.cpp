#include "codec/ycbcr.h"

#include <cstring>

#include "base/image.h"
#include "base/simd_target.h"

// Highway compiles this file once for each instruction set.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "codec/ycbcr.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace tova::HWY_NAMESPACE {
#if HWY_TARGET == HWY_SCALAR
// A vector of one lane cannot hold a pair of pixels: the plain loop converts them all.
size_t convert_pixel_pairs(u8*, u8*, const u8*, const u8*, const u8*, const u8*, size_t, u8) {
  return 0;
}
#else
namespace {

namespace hn = hwy::HWY_NAMESPACE;

constexpr hn::ScalableTag<u16> kWords;
constexpr hn::Repartition<u8, decltype(kWords)> kBytes;
constexpr hn::Rebind<u8, decltype(kWords)> kHalfBytes;
using Words = hn::Vec<decltype(kWords)>;
using Bytes8 = hn::Vec<decltype(kBytes)>;

HWY_INLINE Words all(u16 value) { return hn::Set(kWords, value); }

// A chroma sample times 256, which a high multiplication takes by a factor below 256 given in
// 256ths.
HWY_INLINE Words load_chroma(const u8* samples) {
  return hn::ShiftLeft<8>(hn::PromoteTo(kWords, hn::LoadU(kHalfBytes, samples)));
}

// What one colour's chroma takes from and adds to the luma term, one of the two being 0.
struct Terms {
  Words less;
  Words more;
};

// The sum in `ycbcr_pixel` is 298 y - 4640 and the chroma term, the first part even, so a colour is
// the floor over 128 of 149 y - 2320 and half the chroma term. 149 y fits 16 bits unsigned; the
// rest is signed, and is split into what it takes away and what it adds, so that saturating
// arithmetic clamps the colour to 0 and to 255 exactly.
HWY_INLINE Terms around(Words term, u16 offset) {
  return {hn::SaturatedSub(all(offset), term), hn::SaturatedSub(term, all(offset))};
}

// Half of 409 (cr - 128), less 2320, is half of 409 cr, a high product, less 28496.
HWY_INLINE Terms red(Words cr) { return around(hn::MulHigh(cr, all(409 << 7)), 28496); }

// Half of -100 (cb - 128) - 208 (cr - 128), less 2320, is 17392 less 50 cb and 104 cr.
HWY_INLINE Terms green(Words cb, Words cr) {
  const Terms terms =
      around(hn::Add(hn::MulHigh(cb, all(50 << 8)), hn::MulHigh(cr, all(104 << 8))), 17392);
  return {terms.more, terms.less};
}

// Half of 516 (cb - 128), less 2320, is twice 129 cb less 17672; doubling the parts, not the
// difference, keeps it within 16 bits.
HWY_INLINE Terms blue(Words cb) {
  const Terms terms = around(hn::MulHigh(cb, all(129 << 8)), 17672);
  return {hn::Add(terms.less, terms.less), hn::Add(terms.more, terms.more)};
}

// The colour, as 128ths clamped to 0 and doubled with saturation: its high byte is the colour
// clamped to 255.
HWY_INLINE Words level(Words luma, const Terms& terms) {
  const Words sum = hn::SaturatedAdd(hn::SaturatedSub(luma, terms.less), terms.more);
  return hn::SaturatedAdd(sum, sum);
}

// The colours of the even pixels and the odd ones, in the order of the pixels.
HWY_INLINE Bytes8 in_order(Words even, Words odd) {
  return hn::OddEven(hn::BitCast(kBytes, odd), hn::BitCast(kBytes, hn::ShiftRight<8>(even)));
}

// One row's pixels from `x` on, as many as a vector of bytes holds.
HWY_INLINE void convert_pixels(u8* out, const u8* y, Words floor, const Terms& r, const Terms& g,
                               const Terms& b) {
  // Each luma sample times 256, by which a high multiplication gives 149 times the sample.
  const Words pairs = hn::LoadU(kWords, reinterpret_cast<const u16*>(y));
  const Words even = hn::MulHigh(hn::Max(hn::ShiftLeft<8>(pairs), floor), all(149 << 8));
  const Words odd = hn::MulHigh(hn::Max(hn::And(pairs, all(0xFF00)), floor), all(149 << 8));
  hn::StoreInterleaved4(in_order(level(even, r), level(odd, r)),
                        in_order(level(even, g), level(odd, g)),
                        in_order(level(even, b), level(odd, b)), hn::Set(kBytes, 255), kBytes, out);
}

}  // namespace

// Converts the pixels that fill whole vectors, two to a chroma sample, and says how many of a row.
// A second row, where one is given, shares the chroma of the first, which is worked out once.
size_t convert_pixel_pairs(u8* out, u8* out_below, const u8* y, const u8* y_below, const u8* cb,
                           const u8* cr, size_t width, u8 luma_floor) {
  const size_t step = hn::Lanes(kBytes);
  const Words floor = all(static_cast<u16>(luma_floor << 8));
  size_t x = 0;
  for (; x + step <= width; x += step) {
    const Words u = load_chroma(cb + x / 2);
    const Words v = load_chroma(cr + x / 2);
    const Terms r = red(v);
    const Terms g = green(u, v);
    const Terms b = blue(u);
    convert_pixels(out + x * kBytesPerPixel, y + x, floor, r, g, b);
    if (y_below != nullptr)
      convert_pixels(out_below + x * kBytesPerPixel, y_below + x, floor, r, g, b);
  }
  return x;
}
#endif

}  // namespace tova::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tova {

TOVA_SIMD_EXPORT(convert_pixel_pairs);

void ycbcr_to_rgba(const YCbCrView& picture, std::span<u8> pixels) {
  const size_t row_bytes = picture.width * kBytesPerPixel;
  for (size_t row = 0; row < picture.height;) {
    const size_t rows = picture.chroma_shift_y == 1 && row + 1 < picture.height ? 2 : 1;
    const size_t chroma_row = (row >> picture.chroma_shift_y) * picture.chroma_stride;
    const u8* const y = picture.y + row * picture.luma_stride;
    const u8* const cb = picture.cb + chroma_row;
    const u8* const cr = picture.cr + chroma_row;
    u8* const out = &pixels[row * row_bytes];
    size_t done = 0;
    if (picture.chroma_shift_x == 1) {
      done = TOVA_SIMD_CALL(convert_pixel_pairs)(out, rows == 2 ? out + row_bytes : nullptr, y,
                                                 rows == 2 ? y + picture.luma_stride : nullptr, cb,
                                                 cr, picture.width, picture.luma_floor);
    }
    for (size_t line = 0; line < rows; ++line) {
      for (size_t x = done; x < picture.width; ++x) {
        const size_t column = x >> picture.chroma_shift_x;
        const auto pixel =
            ycbcr_pixel(std::max(y[line * picture.luma_stride + x], picture.luma_floor), cb[column],
                        cr[column]);
        std::memcpy(out + line * row_bytes + x * kBytesPerPixel, pixel.data(), kBytesPerPixel);
      }
    }
    row += rows;
  }
}

}  // namespace tova
#endif
