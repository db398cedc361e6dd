/*
 * Decodes whole MPEG files from the media folder and checks that they play without an error or a
 * log line. The synthetic files were encoded from the formula in wave, so psnr can measure each
 * decoded plane against it, and comparing frame k with picture k also catches frames in the wrong
 * order. Real footage has no such formula, so there the number of frames must do.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "codec/mpeg/streams.h"
#include "support/log_capture.h"
#include "support/media.h"

namespace tova::test {
namespace {

// What the encoder was given for picture k.
double wave(size_t plane, double x, double y, double k) {
  if (plane == 1) return 128 + 40 * std::sin((x + k) / 23);
  if (plane == 2) return 128 + 40 * std::cos((y + k) / 19);
  return 126 + 60 * std::sin((x + 3 * k) / 13) * std::cos((y - 2 * k) / 17) +
         30 * std::sin((x + y) / 5);
}

// Over every seventh sample, which meets each place in a block.
double psnr(const Mpeg2Frame& frame, size_t plane, size_t k) {
  // The picture's own size bounds the samples, while plane_width is the stride, so padding is
  // skipped over and not measured.
  const u32 width = frame.width >> frame.shift_x(plane);
  const u32 height = frame.height >> frame.shift_y(plane);
  double squares = 0;
  double count = 0;
  for (u32 i = 0; i < width * height; i += 7, ++count) {
    const u32 x = i % width;
    const u32 y = i / width;
    const double error =
        frame.planes[plane][y * frame.plane_width(plane) + x] - wave(plane, x, y, k);
    squares += error * error;
  }
  // The limit of 35 used below allows a mean squared error of about 65025 / 3162 = 20.6, or some
  // 4.5 steps per sample. An exact match gives infinity, which passes as well.
  return 10 * std::log10(255 * 255 * count / squares);
}

TEST(MpegFiles, WavesComeOutInOrderAndCloseToTheirFormula) {
  for (const char* name :
       {"waves-mpeg1.mpg", "waves-mpeg2-720p.mpg", "waves-mpeg2-interlaced.m2v"}) {
    MEDIA_OR_SKIP(file, name);
    LogCapture log;
    const DecodedVideo video = decode_file(file);
    EXPECT_EQ(video.error, "") << name;
    EXPECT_THAT(log.lines(), testing::IsEmpty()) << name;
    ASSERT_EQ(video.frames.size(), 50u) << name;
    for (size_t k = 0; k < 50; ++k) {
      for (size_t plane = 0; plane < 3; ++plane) {
        ASSERT_GT(psnr(*video.frames[k], plane, k), 35)
            << name << " picture " << k << " plane " << plane;
      }
    }
  }
}

TEST(MpegFiles, FootagePlaysToItsEndWithoutASliceError) {
  for (const char* name : {"mpeg1.mpg", "mpeg1-camera.mpg", "mpeg2.mpg", "mpeg2.m2v"}) {
    MEDIA_OR_SKIP(file, name);
    LogCapture log;
    const DecodedVideo video = decode_file(file);
    EXPECT_EQ(video.error, "") << name;
    EXPECT_THAT(log.lines(), testing::IsEmpty()) << name;
    EXPECT_GT(video.frames.size(), 10u) << name;
  }
}

}  // namespace
}  // namespace tova::test
