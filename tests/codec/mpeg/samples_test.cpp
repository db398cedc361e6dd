// The vector code against the plain arithmetic, on every instruction set that the machine has.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>

#include "base/simd_target.h"
#include "codec/mpeg/idct.h"
#include "codec/mpeg/prediction.h"
#include "codec/ycbcr.h"

namespace tova::mpeg {
namespace {

// The check is a plain function pointer, so it captures nothing and seeds its own random numbers,
// which gives each target the same data. A failed ASSERT leaves just that check: the loop goes on,
// and the closing call still runs, so that the last limit does not stay on for later tests.
void on_every_target(void (*check)()) {
  for (const auto target : simd::targets_to_compare()) {
    simd::limit_targets_for_test(target);
    check();
  }
  simd::limit_targets_for_test(0);
}

// Sample `at` of the transform of eight values that lie `step` apart.
i64 plain_transform(const i16* values, int step, int at) {
  // Angles are in sixteenths of pi. Entry 0 is the weight of the constant term, as (2 * at + 1) *
  // k is a multiple of 32 only for k = 0.
  constexpr i64 kCosines[] = {16383, 22725, 21407, 19266, 16383, 12873, 8867, 4520};
  i64 sum = 0;
  for (int k = 0; k < 8; ++k) {
    const int turn = (2 * at + 1) * k % 32;
    // Folds the full circle onto its first half; beyond a quarter turn the cosine is the negated
    // mirror value. For at = 7 and k = 7, 105 % 32 = 9, which gives -kCosines[7] = -4520. Angle 8
    // cannot occur with k below 8, so the index stays within the table.
    const int angle = std::min(turn, 32 - turn);
    sum += values[k * step] * (angle < 8 ? kCosines[angle] : -kCosines[16 - angle]);
  }
  return sum;
}

TEST(MpegSamples, TheInverseDctIsExactEvenWhereItsSumsOverflowAndClearsItsBlock) {
  on_every_target([] {
    // Chosen inside the check, after the limit is set, so that it is the function for the target
    // under test.
    const InverseDct inverse_dct = chosen_inverse_dct();
    std::mt19937 random(1);
    for (int round = 0; round < 1000; ++round) {
      // The shift binds last: the range runs from 2 to 2048, so coefficients reach from -2048 to
      // 2047.
      const int range = 2 << round % 11;
      Coefficients block{};
      for (int i = round % 97; i >= 0; --i) {
        // A third hold only what most blocks of a moving picture hold, which has a shorter way.
        const size_t at = round % 3 == 0 ? std::array{0, 1, 8, 9, 63}[random() % 5] : random() % 64;
        block[at] = static_cast<i16>(random() % (2 * range) - range);
      }
      // The rows come first and are cut to 16 bits, and the tested code has to wrap in the same
      // way. A lone first coefficient of 1024 gives (1024 * 16383 + 1024) >> 11 = 8192 across row
      // 0.
      Coefficients rows;
      for (int i = 0; i < 64; ++i)
        rows[i] = static_cast<i16>((plain_transform(&block[i / 8 * 8], 1, i % 8) + 1024) >> 11);
      const bool add = round % 2 != 0;
      Bytes out(64, 100);
      inverse_dct(block, out.data(), 8, add);
      ASSERT_EQ(block, Coefficients{}) << "left for the next block, " << round;
      for (int i = 0; i < 64; ++i) {
        // The rounding term is 32 * 16383, slightly less than half of 1 << 20, as though 32 had
        // been added to the column's first value before weighting. With the 8192 from above, the
        // sample is 134733792 >> 20 = 128.
        const i64 sample = (plain_transform(&rows[i % 8], 8, i / 8) + 0x7FFE0) >> 20;
        ASSERT_EQ(out[i], std::clamp<i64>(sample + (add ? 100 : 0), 0, 255)) << round;
      }
    }
  });
}

TEST(MpegSamples, ColoursAreExactAndPaddingIsCropped) {
  // Neutral Cb leaves blue at the scaled luma, 130, while the strong Cr drives red past 255, where
  // it is clamped, and pulls green down to 27.
  EXPECT_EQ(ycbcr_pixel(128, 128, 255), (std::array<u8, 4>{255, 27, 130, 255}));
  on_every_target([] {
    std::mt19937 random(2);
    // The size is odd both ways and smaller than the 7 x 16 = 112 samples stored, so the last
    // column and row use half of a shared chroma sample and the rest of each line must be skipped.
    Mpeg2Frame frame{{.width = 107, .height = 99, .mb_width = 7, .mb_height = 7}};
    for (Bytes& plane : frame.planes) {
      plane.resize(112 * 112);
      // About a quarter of the samples are 0 or 255, where clamping matters.
      for (u8& sample : plane)
        sample = static_cast<u8>(random() % 4 == 0 ? random() % 2 * 255 : random());
    }
    for (const auto& [format, across, down] : {std::tuple{ChromaFormat::Yuv420, 2U, 2U},
                                               {ChromaFormat::Yuv422, 2, 1},
                                               {ChromaFormat::Yuv444, 1, 1}}) {
      frame.chroma = format;
      Bytes pixels(107 * 99 * 4);
      to_rgba(frame, pixels);
      for (size_t i = 0; i < 107 * 99; ++i) {
        const size_t x = i % 107;
        const size_t y = i / 107;
        // Evaluated from the left, this is the chroma row times a stride of 112 or 56, plus the
        // chroma column.
        const size_t chroma = y / down * 112 / across + x / across;
        // Luma below 16 is raised to 16 first; the plain formula does not do that itself.
        const auto plain = ycbcr_pixel(std::max<int>(frame.planes[0][y * 112 + x], 16),
                                       frame.planes[1][chroma], frame.planes[2][chroma]);
        ASSERT_TRUE(std::equal(plain.begin(), plain.end(), &pixels[4 * i])) << x << "," << y;
      }
    }
  });
}

TEST(MpegSamples, ColoursAreExactForEverySampleWithAndWithoutAFloor) {
  on_every_target([] {
    // A chroma sample for every pair of values, its four pixels meeting every luma value over the
    // rounds.
    constexpr u32 kWidth = 512;
    Bytes cb(256 * 256);
    Bytes cr(256 * 256);
    // Cb runs along a row and Cr down the rows, so the 65536 places hold each pair once.
    for (size_t i = 0; i < cb.size(); ++i) {
      cb[i] = static_cast<u8>(i);
      cr[i] = static_cast<u8>(i / 256);
    }
    Bytes luma(kWidth * kWidth);
    Bytes pixels(luma.size() * 4);
    for (const u8 floor : {0, 16}) {
      for (int round = 0; round < 64; ++round) {
        for (size_t i = 0; i < luma.size(); ++i) {
          const size_t row = i / kWidth;
          // The last two terms are the chroma column and row, the same for all four pixels of a
          // chroma sample; the parities add 0 to 3, and the round adds steps of 4. At chroma
          // column 3 and row 5, round 0 gives 8 to 11 and round 62 wraps round to 0 to 3.
          luma[i] = static_cast<u8>(4 * round + i % 2 + row % 2 * 2 + i % kWidth / 2 + row / 2);
        }
        ycbcr_to_rgba({.y = luma.data(),
                       .cb = cb.data(),
                       .cr = cr.data(),
                       .luma_stride = kWidth,
                       .chroma_stride = 256,
                       .width = kWidth,
                       .height = kWidth,
                       .luma_floor = floor},
                      pixels);
        for (size_t i = 0; i < luma.size(); ++i) {
          const size_t chroma = i / kWidth / 2 * 256 + i % kWidth / 2;
          const auto plain = ycbcr_pixel(std::max(luma[i], floor), cb[chroma], cr[chroma]);
          ASSERT_TRUE(std::equal(plain.begin(), plain.end(), &pixels[4 * i]))
              << int{luma[i]} << "," << int{cb[chroma]} << "," << int{cr[chroma]} << " "
              << int{floor};
        }
      }
    }
  });
}

// A sample of `plane` at (x, y) in half samples, as the plain formula gives it.
int plain_prediction(const Bytes& plane, int side, int x, int y) {
  // Places outside the plane take the nearest edge sample.
  const auto at = [&](int across, int down) {
    return int{plane[std::clamp(down, 0, side - 1) * side + std::clamp(across, 0, side - 1)]};
  };
  // The shift rounds down for negative places too: x = -3 lies between samples -2 and -1. Where
  // there is no half step, right equals left or bottom equals top, and the mean of four becomes
  // that of two samples or a single one.
  const int left = x >> 1;
  const int top = y >> 1;
  const int right = left + (x & 1);
  const int bottom = top + (y & 1);
  return (at(left, top) + at(right, top) + at(left, bottom) + at(right, bottom) + 2) >> 2;
}

TEST(MpegSamples, PredictionIsThePlainMeanOfItsSamplesForEveryHalfSampleVector) {
  on_every_target([] {
    const Predictor predict_macroblock = chosen_predictor();
    std::mt19937 random(3);
    Mpeg2Frame source{{.mb_width = 3, .mb_height = 3}};
    for (size_t plane = 0; plane < 3; ++plane) {
      source.planes[plane].resize(plane == 0 ? 48 * 48 : 24 * 24);
      for (u8& sample : source.planes[plane]) sample = static_cast<u8>(random());
    }
    const auto source_lines = frame_lines(std::as_const(source));
    // Eighteen rounds go through all nine macroblocks, with and without averaging. Vectors reach
    // 20 samples either way, so many point outside the picture.
    for (int round = 0; round < 400; ++round) {
      const bool average = round % 2 != 0;
      const int mb_x = round / 2 % 3;
      const int mb_y = round / 6 % 3;
      const Vector vector{static_cast<i32>(random() % 81) - 40,
                          static_cast<i32>(random() % 81) - 40};
      Mpeg2Frame target = source;
      // Shuffling keeps the target from already holding the right samples. The copy taken next is
      // needed because averaging mixes the prediction with what was there.
      for (Bytes& plane : target.planes) std::shuffle(plane.begin(), plane.end(), random);
      const Mpeg2Frame before = target;
      predict_macroblock(frame_lines(target), {}, mb_x, mb_y,
                         ReferenceLines{&source_lines, &source_lines}, {.vectors = {vector}},
                         average);
      for (size_t plane = 0; plane < 3; ++plane) {
        const int side = plane == 0 ? 48 : 24;
        const int size = plane == 0 ? 16 : 8;
        // Chroma vectors are halved towards zero, so -3 becomes -1 and not -2.
        const Vector moved = plane == 0 ? vector : Vector{vector.x / 2, vector.y / 2};
        for (int i = 0; i < size * size; ++i) {
          const int x = size * mb_x + i % size;
          const int y = size * mb_y + i / size;
          const size_t at = static_cast<size_t>(y * side + x);
          int expected =
              plain_prediction(source.planes[plane], side, 2 * x + moved.x, 2 * y + moved.y);
          if (average) expected = (expected + before.planes[plane][at] + 1) >> 1;
          ASSERT_EQ(target.planes[plane][at], expected)
              << "plane " << plane << " at " << x << "," << y << " moved " << moved.x << ","
              << moved.y << (average ? " averaged" : "");
        }
      }
    }
  });
}

TEST(MpegSamples, PredictionRepeatsTheEdgeOfThePictureOrField) {
  const Predictor predict_macroblock = chosen_predictor();
  Mpeg2Frame source{{.mb_width = 1, .mb_height = 1}, {Bytes(256), Bytes(64), Bytes(64)}};
  // Each luma sample holds its own index, 16 * y + x, so a predicted value tells where it was
  // taken from.
  for (size_t i = 0; i < 256; ++i) source.planes[0][i] = static_cast<u8>(i);
  const auto predicted = [&](const Motion& motion, size_t x, size_t y) {
    Mpeg2Frame target = source;
    const auto source_lines = frame_lines(std::as_const(source));
    predict_macroblock(frame_lines(target), {}, 0, 0, ReferenceLines{&source_lines, &source_lines},
                       motion, false);
    return int{target.planes[0][16 * y + x]};
  };
  // 40 half samples to the left of x = 9 is -11, which is held at column 0 of row 2: 2 * 16 = 32.
  EXPECT_EQ(predicted({.vectors = {{-40, 0}}}, 9, 2), 32);
  EXPECT_EQ(predicted({.vectors = {{1, 1}}}, 0, 0), (0 + 1 + 16 + 17 + 2) / 4);
  // Even lines are predicted from the bottom field and odd lines from the top one. Far below the
  // picture, each stops at the last line of its own source field, 15 or 14, and not at the last
  // line of the frame for both.
  const Motion below{.form = MotionForm::Fields, .vectors = {{0, 99}, {0, 99}}, .fields = {1, 0}};
  EXPECT_EQ(predicted(below, 3, 0), 15 * 16 + 3);
  EXPECT_EQ(predicted(below, 3, 1), 14 * 16 + 3);
}

}  // namespace
}  // namespace tova::mpeg
