#include "gfx/blur.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/simd_target.h"
#include "gfx/pictures.h"

namespace tova::test {
namespace {

// The faster smoothing against the one that takes a pixel at a time, byte for byte: odd and even
// rows, the smallest pictures that have an inside, noise of every level, and the brightest and
// darkest pictures, whose sums are the largest and smallest that the words must hold.
TEST(Blur, SmoothingTakesTheSameBytesAsThePixelAtATime) {
  const std::pair<u32, u32> sizes[] = {{3, 3}, {4, 3},  {3, 4},   {5, 7},    {6, 2},
                                       {2, 6}, {17, 9}, {64, 33}, {1280, 4}, {301, 203}};
  std::mt19937 random(7);
  const std::function<u32(u32, u32)> paints[] = {
      [&](u32, u32) { return static_cast<u32>(random()); },
      [](u32, u32) { return 0xFFFFFFFFu; },
      [](u32, u32) { return 0u; },
      [](u32 x, u32 y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0x00FF0000u; },
      [&](u32, u32) { return static_cast<u32>(random()) | 0xFFE0E0E0u; },
  };
  for (const auto simd : simd::targets_to_compare()) {
    simd::limit_targets_for_test(simd);
    for (const auto& [width, height] : sizes) {
      for (size_t paint = 0; paint < std::size(paints); ++paint) {
        RgbaImage fast = painted(width, height, paints[paint]);
        RgbaImage plain{width, height,
                        SharedPixels(Bytes(fast.pixels.view().begin(), fast.pixels.view().end()))};
        for (int pass = 0; pass < 4; ++pass) {
          // In place, and from a picture that stays as it was into another.
          const Bytes before(plain.pixels.view().begin(), plain.pixels.view().end());
          if (pass % 2 == 0) {
            smooth_pixels(fast.pixels.edit(), {width, height});
          } else {
            Bytes into(before.size(), 0x5A);
            smooth_pixels(fast.pixels.view(), into, {width, height});
            ASSERT_TRUE(std::ranges::equal(fast.pixels.view(), before));
            fast.pixels = SharedPixels(std::move(into));
          }
          smooth_pixels_in_order(plain.pixels.edit(), {width, height});
          ASSERT_TRUE(std::ranges::equal(fast.pixels.view(), plain.pixels.view()))
              << hwy::TargetName(simd) << ", " << width << " x " << height << ", picture " << paint
              << ", pass " << pass;
        }
      }
    }
  }
  simd::limit_targets_for_test(0);
}

// The blur that moves its boxes' sums along each line against the one that sums each pixel's taps,
// byte for byte, at every level: lines too short to have an inside, the shortest that have one,
// transparent pixels near the ends, and the brightest pictures, whose sums are the largest.
TEST(Blur, TheBlurTakesTheSameBytesAsTheTapsSummedInTurn) {
  const std::pair<u32, u32> sizes[] = {{1, 1}, {16, 16}, {17, 17}, {18, 40}, {3, 100}, {101, 37}};
  std::mt19937 random(11);
  const std::function<u32(u32, u32)> paints[] = {
      [&](u32, u32) { return static_cast<u32>(random()); },
      [](u32, u32) { return 0xFFFFFFFFu; },
      [&](u32, u32) { return random() % 3 == 0 ? 0u : static_cast<u32>(random()) | kAlphaBits; },
  };
  for (u32 level = 1; level <= kBlurLevels; ++level) {
    for (const auto& [width, height] : sizes) {
      for (size_t paint = 0; paint < std::size(paints); ++paint) {
        RgbaImage fast = painted(width, height, paints[paint]);
        Bytes plain(fast.pixels.view().begin(), fast.pixels.view().end());
        blur_pixels(fast.pixels.edit(), {width, height}, level);
        blur_pixels_in_order(plain, {width, height}, level);
        ASSERT_TRUE(std::ranges::equal(fast.pixels.view(), plain))
            << "level " << level << ", " << width << " x " << height << ", picture " << paint;
      }
    }
  }
}

}  // namespace
}  // namespace tova::test
