// From the planes of a decoded video picture to RGBA, by BT.601 with studio range. Chroma samples
// are repeated, not interpolated.
#pragma once

#include <algorithm>
#include <array>

#include "base/types.h"

namespace tova {

struct YCbCrView {
  const u8* y = nullptr;
  const u8* cb = nullptr;
  const u8* cr = nullptr;
  size_t luma_stride = 0;
  size_t chroma_stride = 0;
  u32 width = 0;
  u32 height = 0;
  int chroma_shift_x = 1;
  int chroma_shift_y = 1;
  u8 luma_floor = 0;  // darker samples are raised to this
};

constexpr std::array<u8, 4> ycbcr_pixel(int y, int cb, int cr) {
  const int luma = 298 * (y - 16) + 128;
  const auto level = [luma](int chroma) {
    return static_cast<u8>(std::clamp((luma + chroma) >> 8, 0, 255));
  };
  cb -= 128;
  cr -= 128;
  return {level(409 * cr), level(-100 * cb - 208 * cr), level(516 * cb), 255};
}

// Fills `width` x `height` pixels, each with exactly what `ycbcr_pixel` gives.
void ycbcr_to_rgba(const YCbCrView& picture, std::span<u8> pixels);

}  // namespace tova
