// The vectorised sample arithmetic of VC-1 against its plain definition.
#include <gtest/gtest.h>

#include <random>

#include "codec/wmv/vc1/compensation.h"
#include "codec/wmv/vc1/loop_filter.h"
#include "codec/wmv/vc1/transform.h"

namespace tova::wmv::vc1 {
namespace {

// The transform is written out as two integer passes, rows and then columns, each with its own
// rounding. The generator has its default seed, so a failing round number leads back to the same
// block on the next run.
TEST(Vc1Transform, IsTheProductOfItsMatrices) {
  constexpr int k8[8][8] = {{12, 12, 12, 12, 12, 12, 12, 12},     {16, 15, 9, 4, -4, -9, -15, -16},
                            {16, 6, -6, -16, -16, -6, 6, 16},     {15, -4, -16, -9, 9, 16, 4, -15},
                            {12, -12, -12, 12, 12, -12, -12, 12}, {9, -16, 4, 15, -15, -4, 16, -9},
                            {6, -16, 16, -6, -6, 16, -16, 6},     {4, -9, 15, -16, 16, -15, 9, -4}};
  constexpr int k4[4][4] = {
      {17, 17, 17, 17}, {22, 10, -10, -22}, {17, -17, -17, 17}, {10, -22, 22, -10}};
  const auto basis = [&](int size, int f, int i) { return size == 8 ? k8[f][i] : k4[f][i]; };
  std::mt19937 random;
  for (int round = 0; round < 200; ++round) {
    // The two low bits of the round choose one of the four shapes, and the higher bits walk
    // through the parts of that shape.
    const Region shape = {round & 1 ? 8 : 4, round & 2 ? 8 : 4};
    const Region part = shape.part(round / 4 % shape.part_count());
    Block block;
    for (i32& value : block) value = static_cast<i32>(random() % 1001) - 500;
    // Starting from a copy makes the final comparison also demand that values outside the part
    // stay as they were, and the sums below can read block while expected is being written.
    Block expected = block;
    for (int i = 0; i < part.width * part.height; ++i) {
      const int x = i % part.width, y = i / part.width;
      // Only the lower half of a part 8 high rounds with 65, since a part 4 high has no row past
      // 3.
      int sum = y < 4 ? 64 : 65;
      for (int v = 0; v < part.height; ++v) {
        int row = 4;
        for (int u = 0; u < part.width; ++u) {
          // An undivided 8x8 block holds its coefficients transposed, the other shapes row by row.
          // With a lone 100 at index 0 of such a block, row becomes 4 + 1200 and shifts to 150,
          // then sum becomes 64 + 1800 and shifts to 14.
          const int index = shape.part_count() == 1 ? 8 * u + v : part.offset + 8 * v + u;
          row += block[index] * basis(part.width, u, x);
        }
        sum += (row >> 3) * basis(part.height, v, y);
      }
      expected[part.offset + 8 * y + x] = sum >> 7;
    }
    vc1_inverse_transform(block, part);
    ASSERT_EQ(block, expected) << round;
  }
}

// Filters four columns vertically and then combines the results horizontally. Positions are
// clamped to the plane, so its border samples repeat outwards without end.
int plain_bicubic(const Plane& plane, int x, int y, int fx, int fy, int rnd) {
  constexpr int kTaps[4][4] = {{0, 1, 0, 0}, {-4, 53, 18, -3}, {-1, 9, 9, -1}, {-3, 18, 53, -4}};
  constexpr int kGain[] = {0, 6, 4, 6};
  // kGain holds the base 2 logarithm of each row of taps' sum, and the two shifts together must
  // remove both gains. With a quarter in both directions that is 12, split into 5 after the
  // columns and 7 at the end. With fy at 0 the first shift comes out as 0.
  const int second = fx == 0 ? 0 : fy == 0 ? kGain[fx] : 7;
  const int first = kGain[fx] + kGain[fy] - second;
  // rnd works in opposite directions in the two passes: it lowers this rounding term and raises
  // the one for the columns. A direction without a fraction has a shift of 0, so the conditional
  // also avoids shifting by -1.
  int sum = fx == 0 ? 0 : (1 << (second - 1)) - rnd;
  for (int i = 0; i < 4; ++i) {
    int column = fy == 0 ? 0 : (1 << (first - 1)) - 1 + rnd;
    for (int j = 0; j < 4; ++j) {
      column += kTaps[fy][j] * *plane.at(std::clamp(x + i - 1, 0, plane.width() - 1),
                                         std::clamp(y + j - 1, 0, plane.height() - 1));
    }
    sum += kTaps[fx][i] * (column >> first);
  }
  return std::clamp(sum >> second, 0, 255);
}

// Black and white noise drives the 16-bit sums to their limits.
TEST(Vc1Compensation, BicubicHoldsAtEdgesAndExtremes) {
  std::mt19937 random;
  Picture reference(48, 48), picture(48, 48);
  for (u8& sample : reference.planes[kLuma].samples()) sample = random() % 2 * 255;
  for (int round = 0; round < 400; ++round) {
    const MotionVector mv = {static_cast<i32>(random() % 300) - 150,
                             static_cast<i32>(random() % 300) - 150};
    const Compensator compensator{picture, false, false, round & 1};
    // Macroblock {1, 1} and luma block {2, 2} both begin at sample (16, 16), so one comparison
    // serves both sizes.
    const int size = round & 2 ? 16 : 8;
    size == 16 ? compensator.motion_compensate({1, 1}, reference, mv)
               : compensator.predict_luma_block({kLuma, 2, 2}, reference, mv);
    for (int i = 0; i < size * size; ++i) {
      const int x = 16 + i % size, y = 16 + i / size;
      ASSERT_EQ(*picture.planes[kLuma].at(x, y),
                plain_bicubic(reference.planes[kLuma], x + (mv.x >> 2), y + (mv.y >> 2), mv.x & 3,
                              mv.y & 3, round & 1));
    }
  }
}

// Filters one line across an edge, where after is the first sample behind it, and four samples on
// either side must exist. The result says whether the line passed the tests, which is also true
// where no sample changes.
bool plain_filter_line(u8* after, int step, int pquant) {
  const auto activity = [&](int i) {
    const u8* p = after + i * step;
    return (2 * (p[0] - p[3 * step]) - 5 * (p[step] - p[2 * step]) + 4) >> 3;
  };
  const int a0 = activity(-2), a3 = std::min(std::abs(activity(-4)), std::abs(activity(0)));
  const int clip = (after[-step] - after[0]) / 2;
  if (std::abs(a0) >= pquant || a3 >= std::abs(a0) || clip == 0) return false;
  // A correction that would widen the step is dropped, yet the line still counts as filtered and
  // lets its group go on.
  if ((a0 < 0) == (clip < 0)) return true;
  // With 100s before the edge, 110s after it and pquant 5, a0 is 4, a3 is 0 and clip is -5, so d
  // is -2 and the two samples become 102 and 108.
  const int d = std::min(5 * (std::abs(a0) - a3) / 8, std::abs(clip)) * (clip < 0 ? -1 : 1);
  after[-step] = clamp_sample(after[-step] - d);
  after[0] = clamp_sample(after[0] + d);
  return true;
}

void plain_filter_group(u8* first, int along, int across, int pquant) {
  // The third line goes first, and if it fails the tests the other three stay untouched.
  if (!plain_filter_line(first + 2 * along, across, pquant)) return;
  for (const int line : {0, 1, 3}) plain_filter_line(first + line * along, across, pquant);
}

TEST(Vc1LoopFilter, LetsTheThirdOfFourLinesDecide) {
  std::mt19937 random;
  for (int pquant = 1; pquant <= 31; ++pquant) {
    Picture picture(32, 32);
    for (u8& sample : picture.planes[kLuma].samples()) sample = 225 + random() % 31;
    Plane expected = picture.planes[kLuma];
    // Horizontal edges are finished over the whole picture before the vertical ones, which read
    // samples already changed. The 32 is the distance between rows and has to match the width of
    // the picture.
    for (const auto& [along, across] : {std::pair{1, 32}, {32, 1}}) {
      for (int group = 0; group < 3 * 8; ++group) {
        u8* first = expected.at(0, 0) + (group / 8 + 1) * 8 * across + group % 8 * 4 * along;
        plain_filter_group(first, along, across, pquant);
      }
    }
    loop_filter_picture(picture, {2, 2}, pquant);
    ASSERT_TRUE(std::ranges::equal(picture.planes[kLuma].samples(), expected.samples())) << pquant;
  }
}

// The side of a 4x4 quarter is filtered where a transform ends there and either quarter has
// coefficients, and between blocks also where they move differently.
void plain_filter_p_pass(Plane& plane, const PictureState& state, bool horizontal, int pquant) {
  const auto block_at = [&](int x, int y) { return state.blocks[{kLuma, x / 8, y / 8}]; };
  const auto coded = [&](int x, int y) {
    // Quarters count from the top left in reading order, each one bit lower than the last: x 12
    // and y 4 give a shift of 3, the bottom right one.
    return (block_at(x, y).subpattern & kTopLeft >> (y / 4 % 2 * 2 + x / 4 % 2)) != 0;
  };
  // The order matters because neighbouring edges share samples: the edge at 8 changes samples 7
  // and 8, which the edges at 4 and 12 then read.
  for (const int edge : {8, 4, 16, 12, 24, 20, 28}) {
    for (int along = 0; along < 32; along += 4) {
      const int x = horizontal ? along : edge, y = horizontal ? edge : along;
      const int before_x = x - !horizontal, before_y = y - horizontal;
      const Transform transform = block_at(x, y).transform;
      const bool ends = edge % 8 == 0 || transform == Transform::T4x4 ||
                        transform == (horizontal ? Transform::T8x4 : Transform::T4x8);
      // Inside a block both sides have the same vector, so this can only hold at multiples of 8.
      const bool moves = block_at(x, y).mv != block_at(before_x, before_y).mv;
      if (moves || (ends && (coded(x, y) || coded(before_x, before_y)))) {
        plain_filter_group(plane.at(x, y), horizontal ? 1 : 32, horizontal ? 32 : 1, pquant);
      }
    }
  }
}

TEST(Vc1LoopFilter, FiltersAPPictureOnlyWhereMotionOrCoefficientsLeaveAStep) {
  constexpr Transform kShapes[] = {Transform::T8x8, Transform::T8x4, Transform::T4x8,
                                   Transform::T4x4};
  std::mt19937 random;
  for (int round = 0; round < 50; ++round) {
    Picture picture(32, 32);
    // Samples differ by at most 30, which limits the activity to 26, so a pquant of 20 can still
    // turn lines away.
    for (u8& sample : picture.planes[kLuma].samples()) sample = 100 + random() % 31;
    PictureState state({2, 2});
    for (int i = 0; i < 16; ++i) {
      state.blocks[{kLuma, i % 4, i / 4}] = {.mv = {0, random() % 5 == 0},
                                             .subpattern = static_cast<u8>(random() % 16),
                                             .transform = kShapes[random() % 4]};
    }
    Plane expected = picture.planes[kLuma];
    for (const bool horizontal : {true, false})
      plain_filter_p_pass(expected, state, horizontal, 20);
    loop_filter_p_picture(picture, state, 20);
    ASSERT_TRUE(std::ranges::equal(picture.planes[kLuma].samples(), expected.samples())) << round;
  }
}

}  // namespace
}  // namespace tova::wmv::vc1
