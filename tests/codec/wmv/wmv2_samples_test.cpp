// The sample arithmetic of WMV2, and of the old WMV3 streams, against its plain definition.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "codec/wmv/simple_idct.h"
#include "codec/wmv/wmv2/compensation.h"
#include "codec/wmv/wmv2/idct.h"

namespace tova::wmv::wmv2 {
namespace {

void expect_inverse_dct(const Block& samples, const Block& coefficients, Region part) {
  const auto basis = [](int size, int f, int i) {
    return std::sqrt((f == 0 ? 1.0 : 2.0) / size) *
           std::cos(std::numbers::pi * f * (i + 0.5) / size);
  };
  const int count = part.width * part.height;
  for (int i = 0; i < count; ++i) {
    const int x = i % part.width, y = i / part.width;
    double sum = 0;
    for (int f = 0; f < count; ++f) {
      const int u = f % part.width, v = f / part.width;
      sum += coefficients[part.offset + 8 * v + u] * basis(part.width, u, x) *
             basis(part.height, v, y);
    }
    // Rounding to whole samples alone can cost 0.5, which leaves 0.25 for the error of the
    // fixed-point steps. A failure here leaves only this helper, and the calling test goes on.
    ASSERT_NEAR(samples[part.offset + 8 * y + x], sum, 0.75);
  }
}

TEST(FixedPointIdct, FollowsTheTrueTransformInEveryShape) {
  std::mt19937 random;
  for (int round = 0; round < 64; ++round) {
    const Region shape = {round & 1 ? 8 : 4, round & 2 ? 8 : 4};
    const Region part = shape.part(round / 4 % shape.part_count());
    Block coefficients;
    for (i32& value : coefficients) value = static_cast<i32>(random() % 301) - 150;
    std::fill_n(&coefficients[9], 7, 0);  // a row of only its DC takes a short cut
    // Both transforms work in place, so each needs its own copy and the coefficients stay for the
    // comparison.
    Block simple = coefficients, whole = coefficients;
    simple_idct(simple, part);
    expect_inverse_dct(simple, coefficients, part);
    inverse_dct(whole);
    expect_inverse_dct(whole, coefficients, {});
  }
}

TEST(FixedPointIdct, WrapsAsTheEncoderDoes) {
  Block block{};
  block[8 * 3 + 5] = 1673;
  block[8 * 3 + 7] = 1302;
  inverse_dct(block);
  // The result is 580 less 1024, a wrapped sum and no rounding error. Wider arithmetic in the
  // transform would lose this match.
  EXPECT_EQ(block[8 * 2 + 1], -444);  // the true transform gives 580
}

int sample_at(const Plane& plane, int x, int y) {
  return *plane.at(std::clamp(x, 0, plane.width() - 1), std::clamp(y, 0, plane.height() - 1));
}

// The position is in half samples.
int plain_halfpel(const Plane& plane, int x, int y, int rnd) {
  // Even positions read the same sample twice, so one formula covers all cases. Halfway between 10
  // and 13 the sum is 20 + 26 + 2, giving 12, and with rnd set it is 47, giving 11.
  int sum = 2 - rnd;
  for (int i = 0; i < 4; ++i) sum += sample_at(plane, (x + i % 2) >> 1, (y + i / 2) >> 1);
  return sum >> 2;
}

int plain_mspel(const Plane& plane, int x, int y, bool half_x, bool half_y, bool hshift) {
  // Between 0, 0 and 255, 255 this gives 2048 >> 4, or 128. A bright pair between dark samples
  // overshoots to 287, hence the clamp.
  const auto filter = [](auto at) {
    return std::clamp((9 * (at(0) + at(1)) - at(-1) - at(2) + 8) >> 4, 0, 255);
  };
  const auto down = [&](auto at) { return half_y ? filter(at) : at(0); };
  // With half_x this is the column to the right, so averaging it with between lands on three
  // quarters. Without half_x the average lands on one quarter.
  const int whole = down([&](int dy) { return sample_at(plane, x + half_x, y + dy); });
  const int between = down(
      [&](int dy) { return filter([&](int dx) { return sample_at(plane, x + dx, y + dy); }); });
  return hshift ? (whole + between + 1) >> 1 : half_x ? between : whole;
}

// The picture is no whole number of macroblocks, and the vectors reach beyond all its edges.
TEST(Wmv2Compensation, BothFiltersHoldAtEveryFractionAndEdge) {
  std::mt19937 random;
  Picture reference(40, 36), picture(40, 36);
  for (Plane& plane : reference.planes) {
    for (u8& sample : plane.samples()) sample = static_cast<u8>(random());
  }
  for (int round = 0; round < 400; ++round) {
    const MotionVector mv = {static_cast<i32>(random() % 110) - 62,
                             static_cast<i32>(random() % 102) - 62};
    const int rnd = round & 1;
    // hshift has a meaning only for mspel, so the other filter ignores that bit of the round.
    const bool mspel = round & 2, hshift = round & 4;
    mspel ? wmv2_motion_compensate(picture, reference, {1, 1}, mv, hshift, rnd)
          : wmv2_halfpel_compensate(picture, reference, {1, 1}, mv, rnd);
    for (int i = 0; i < 256; ++i) {
      const int x = 16 + i % 16, y = 16 + i / 16;
      const Plane& luma = reference.planes[kLuma];
      ASSERT_EQ(
          *picture.planes[kLuma].at(x, y),
          mspel ? plain_mspel(luma, x + (mv.x >> 1), y + (mv.y >> 1), mv.x & 1, mv.y & 1, hshift)
                : plain_halfpel(luma, 2 * x + mv.x, 2 * y + mv.y, rnd));
    }
    // Luma vectors count half samples, so four units make one chroma sample, and whatever remains
    // becomes a half. A vector of 5 gives 2 * at + 3, and -1 gives 2 * at - 1. Chroma takes the
    // half-sample filter in both modes.
    const auto chroma = [](int at, i32 by) { return 2 * (at + (by >> 2)) + (by % 4 != 0); };
    for (int i = 0; i < 64; ++i) {
      const int x = 8 + i % 8, y = 8 + i / 8;
      ASSERT_EQ(*picture.planes[kCr].at(x, y),
                plain_halfpel(reference.planes[kCr], chroma(x, mv.x), chroma(y, mv.y), rnd));
    }
  }
}

}  // namespace
}  // namespace tova::wmv::wmv2
