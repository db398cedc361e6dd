// The softening filters, on RGBA pixels in place.
#pragma once

#include <span>

#include "gfx/geometry.h"

namespace tova {

inline constexpr u32 kBlurLevels = 8;

// One pass of a five-point kernel over the colours. The border is copied from inside.
void smooth_pixels(std::span<u8> pixels, PixelSize size);

// The same from one picture into another of its size, which saves copying one that is shared.
void smooth_pixels(ByteSpan from, std::span<u8> to, PixelSize size);

// The same, a pixel at a time in the order that defines it: the reference for the faster one.
void smooth_pixels_in_order(std::span<u8> pixels, PixelSize size);

// A separable blur at full size; `level` is from 1 to `kBlurLevels`.
void blur_pixels(std::span<u8> pixels, PixelSize size, u32 level);

// The same, each pixel's taps summed in turn: the reference for the faster one.
void blur_pixels_in_order(std::span<u8> pixels, PixelSize size, u32 level);

// The same blur at half size, enlarged again. An odd last row or column stays as it is.
void blur_pixels_at_half_size(std::span<u8> pixels, PixelSize size, u32 level);

}  // namespace tova
