#include "codec/ycbcr.h"

#include <cstring>

#include "base/image.h"

// Highway compiles this file once for each instruction set.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "codec/ycbcr.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace tova::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

constexpr hn::ScalableTag<i16> kWords;
constexpr hn::Rebind<u8, decltype(kWords)> kBytes;
using Words = hn::Vec<decltype(kWords)>;

HWY_INLINE Words all(i16 value) { return hn::Set(kWords, value); }

HWY_INLINE Words load_chroma(const u8* samples) {
  return hn::Sub(hn::PromoteTo(kWords, hn::LoadU(kBytes, samples)), all(128));
}

// Each factor of `ycbcr_pixel` is split into a multiple of 256 and a rest (409 = 256 + 153), which
// keeps the sums within 16 bits and changes no result.
HWY_INLINE Words level(Words y, Words whole, Words rest) {
  const Words fraction = hn::ShiftRight<8>(hn::Add(hn::Mul(y, all(42)), hn::Sub(rest, all(4640))));
  return hn::Min(hn::Max(hn::Add(hn::Add(y, whole), fraction), all(0)), all(255));
}

HWY_INLINE Words red_green(Words y, Words cb, Words cr) {
  const Words green = level(y, hn::Neg(cr), hn::Sub(hn::Mul(cr, all(48)), hn::Mul(cb, all(100))));
  return hn::Or(level(y, cr, hn::Mul(cr, all(153))), hn::ShiftLeft<8>(green));
}

HWY_INLINE Words blue_alpha(Words y, Words cb) {
  return hn::Or(level(y, hn::Add(cb, cb), hn::ShiftLeft<2>(cb)), all(-256));
}

}  // namespace

// Converts the pixels that fill whole vectors, two to a chroma sample, and says how many.
size_t convert_pixel_pairs(u8* out, const u8* y, const u8* cb, const u8* cr, size_t width,
                           u8 luma_floor) {
  const size_t step = 2 * hn::Lanes(kWords);
  size_t x = 0;
  for (; x + step <= width; x += step) {
    const Words pairs = hn::LoadU(kWords, reinterpret_cast<const i16*>(y + x));
    const Words left = hn::Max(hn::And(pairs, all(0xFF)), all(luma_floor));
    const Words right = hn::Max(hn::And(hn::ShiftRight<8>(pairs), all(0xFF)), all(luma_floor));
    const Words u = load_chroma(cb + x / 2);
    const Words v = load_chroma(cr + x / 2);
    hn::StoreInterleaved4(red_green(left, u, v), blue_alpha(left, u), red_green(right, u, v),
                          blue_alpha(right, u), kWords,
                          reinterpret_cast<i16*>(out + x * kBytesPerPixel));
  }
  return x;
}

}  // namespace tova::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tova {

HWY_EXPORT(convert_pixel_pairs);

void ycbcr_to_rgba(const YCbCrView& picture, std::span<u8> pixels) {
  for (size_t row = 0; row < picture.height; ++row) {
    const size_t chroma_row = (row >> picture.chroma_shift_y) * picture.chroma_stride;
    const u8* const y = picture.y + row * picture.luma_stride;
    const u8* const cb = picture.cb + chroma_row;
    const u8* const cr = picture.cr + chroma_row;
    u8* const out = &pixels[row * picture.width * kBytesPerPixel];
    size_t x = 0;
    if (picture.chroma_shift_x == 1) {
      x = HWY_DYNAMIC_DISPATCH(convert_pixel_pairs)(out, y, cb, cr, picture.width,
                                                    picture.luma_floor);
    }
    for (; x < picture.width; ++x) {
      const size_t column = x >> picture.chroma_shift_x;
      const auto pixel = ycbcr_pixel(std::max(y[x], picture.luma_floor), cb[column], cr[column]);
      std::memcpy(out + x * kBytesPerPixel, pixel.data(), kBytesPerPixel);
    }
  }
}

}  // namespace tova
#endif
