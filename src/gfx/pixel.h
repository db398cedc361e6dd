// An RGBA pixel as one word, red in the low byte, and the rounding of float channels.
#pragma once

#include <bit>
#include <cstring>

#include "base/image.h"

namespace tova {

static_assert(std::endian::native == std::endian::little);

enum Channel : size_t { kRed, kGreen, kBlue, kAlpha };

inline constexpr u32 kAlphaBits = 0xFF000000;

inline u32 load_pixel(const u8* bytes) {
  u32 pixel;
  std::memcpy(&pixel, bytes, sizeof pixel);
  return pixel;
}

inline void store_pixel(u8* bytes, u32 pixel) { std::memcpy(bytes, &pixel, sizeof pixel); }

inline void fill_pixels(u8* bytes, size_t count, u32 pixel) {
  for (size_t i = 0; i < count; ++i) store_pixel(bytes + i * kBytesPerPixel, pixel);
}

// Copies the pixels at `columns` of a row to `out`, one after the other.
inline void pick_pixels(void* out, const u8* row, std::span<const i32> columns) {
  for (size_t i = 0; i < columns.size(); ++i) {
    store_pixel(static_cast<u8*>(out) + i * kBytesPerPixel,
                load_pixel(row + columns[i] * kBytesPerPixel));
  }
}

constexpr u32 pack_pixel(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }
constexpr u32 channel_of(u32 pixel, size_t channel) { return pixel >> (8 * channel) & 0xFF; }

// Between a pixel and 0xAARRGGBB, either way.
constexpr u32 swap_red_blue(u32 pixel) {
  return (pixel & 0xFF00FF00) | (pixel >> 16 & 0xFF) | (pixel & 0xFF) << 16;
}

// Into 0..limit; NaN gives 0.
template <typename Real>
constexpr Real clamp_to(Real value, Real limit) {
  return value > 0 ? (value < limit ? value : limit) : 0;
}

template <typename Real>
constexpr u8 trunc_to_byte(Real value) {
  return static_cast<u8>(clamp_to<Real>(value, 255));
}

// Halves go up. Doubling is exact, which adding a half is not.
template <typename Real>
constexpr u8 round_to_byte(Real value) {
  return static_cast<u8>((static_cast<int>(clamp_to<Real>(value, 255) * 2) + 1) >> 1);
}

}  // namespace tova
