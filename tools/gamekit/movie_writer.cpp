/*
 * Encodes painted pictures as an MPEG-1 video stream in which every picture is intra coded and so
 * stands alone. Each 16 x 16 macroblock becomes four luma blocks and two chroma blocks, which are
 * transformed, quantised and written as variable-length codes. One BitWriter runs through all the
 * steps, so the order of the calls is the order of the stream.
 */
#include "gamekit/movie_writer.h"

#include <cmath>
#include <numbers>

#include "base/bit_writer.h"
#include "codec/mpeg/code_lists.h"
#include "codec/mpeg/scans.h"
#include "codec/mpeg/start_code.h"

namespace tova::gamekit {
namespace {

using namespace mpeg;
using Block = std::array<double, 64>;

// Goes into each slice header and also sets the step in put_block; the two must agree, or a
// decoder scales the coefficients wrongly.
constexpr u32 kQuantiserScale = 2;

// BT.601: an offset, then the weights of red, green and blue.
constexpr double kPlaneWeights[3][4] = {
    {16, 0.2568, 0.5041, 0.0979}, {128, -0.1482, -0.2910, 0.4392}, {128, 0.4392, -0.3678, -0.0714}};

// The 8 x 8 samples from pixel (left, top) on. A chroma sample is the mean of four pixels.
Block sample_block(const RgbaImage& image, size_t plane, u32 left, u32 top) {
  const u32 step = plane == 0 ? 1 : 2;
  const double* const weights = kPlaneWeights[plane];
  Block block{};
  for (u32 y = 0; y < 8 * step; ++y) {
    for (u32 x = 0; x < 8 * step; ++x) {
      // Past the right or bottom edge the last column or row repeats, which fills up macroblocks
      // when a size is no multiple of 16.
      const u8* rgb =
          image.pixel(std::min(left + x, image.width - 1), std::min(top + y, image.height - 1));
      const double level =
          weights[0] + weights[1] * rgb[0] + weights[2] * rgb[1] + weights[3] * rgb[2];
      block[y / step * 8 + x / step] += level / (step * step);
    }
  }
  return block;
}

// Transforms the rows and transposes, so that twice is the whole DCT.
Block transform_rows(const Block& block) {
  static const Block basis = [] {
    Block cosines;
    for (size_t k = 0; k < 8; ++k) {
      for (size_t x = 0; x < 8; ++x) {
        const double angle = static_cast<double>((2 * x + 1) * k) * std::numbers::pi / 16;
        cosines[8 * k + x] = std::cos(angle) * std::sqrt(k == 0 ? 0.125 : 0.25);
      }
    }
    return cosines;
  }();
  Block out{};
  for (size_t i = 0; i < 64; ++i) {
    // Here i / 8 is the frequency and i % 8 the source row, so the result lies transposed and the
    // second pass turns it back.
    for (size_t x = 0; x < 8; ++x) out[i] += basis[i / 8 * 8 + x] * block[i % 8 * 8 + x];
  }
  return out;
}

bool put_symbol(BitWriter& bits, std::span<const Codeword> codes, i32 symbol) {
  // A symbol that the table lacks writes nothing and returns false, which lets put_coefficient try
  // one table after the other.
  const auto found = std::ranges::find(codes, symbol, &Codeword::symbol);
  if (found != codes.end()) bits.put(found->bits, found->length);
  return found != codes.end();
}

void put_coefficient(BitWriter& bits, i32 run, i32 level) {
  const i32 symbol = run_level(run, std::abs(level));
  if (put_symbol(bits, kCoefficientCodesZero, symbol) ||
      put_symbol(bits, kSharedCoefficientCodes, symbol)) {
    bits.put(level < 0, 1);
    return;
  }
  // Pairs without a code are spelled out: six bits of run, then the level's low byte, with a byte
  // before it beyond 127. Level 200 gives 00 C8, and -200 gives 80 38.
  put_symbol(bits, kSharedCoefficientCodes, kEscape);
  bits.put(static_cast<u64>(run), 6);
  if (std::abs(level) > 127) bits.put(level < 0 ? 0x80 : 0, 8);
  bits.put(static_cast<u64>(level), 8);
}

void put_block(BitWriter& bits, const Block& samples, size_t plane, i32& dc_predictor) {
  const Block block = transform_rows(transform_rows(samples));
  // The transform's first value is eight times the mean, so a flat block of 128 gives 1024 and a
  // dc of 128.
  const auto dc = static_cast<i32>(std::lround(block[0] / 8));
  const i32 difference = dc - std::exchange(dc_predictor, dc);
  const auto size = static_cast<unsigned>(std::bit_width(static_cast<u32>(std::abs(difference))));
  put_symbol(bits, plane == 0 ? kLumaDcSizeCodes : kChromaDcSizeCodes, static_cast<i32>(size));
  // Negative differences are written less one, so their top bit is 0: 5 is 101 in three bits, and
  // -5 is 010. A difference of zero has size 0 and adds no bits.
  bits.put(static_cast<u64>(difference < 0 ? difference - 1 : difference), size);

  i32 run = 0;
  for (const u8 position : std::span(kZigzagScan).subspan(1)) {
    // The inverse of a decoder's intra scaling. The matrix is indexed by position in the block,
    // not by place in the zigzag.
    const double step = kQuantiserScale * kDefaultIntraMatrix[position] / 8.0;
    const auto level = static_cast<i32>(std::lround(block[position] / step));
    if (level == 0) {
      ++run;
    } else {
      put_coefficient(bits, std::exchange(run, 0), level);
    }
  }
  // Zeros still counted in run are dropped, since the end of block implies them.
  put_symbol(bits, kCoefficientCodesZero, kEndOfBlock);
}

BitWriter& start_unit(BitWriter& bits, u32 code) { return bits.align().put(1, 24).put(code, 8); }

void put_picture(BitWriter& bits, const RgbaImage& image, u32 number) {
  start_unit(bits, kPictureCode).put(number, 10).put(1, 3).put(0xFFFF, 16).put(0, 1);
  for (u32 top = 0; top < image.height; top += 16) {
    start_unit(bits, 1 + top / 16).put(kQuantiserScale, 5).put(0, 1);
    // Each row of macroblocks is a slice, at whose start a decoder resets its predictors to 128.
    // The four luma blocks share the first one.
    i32 dc[3] = {128, 128, 128};
    for (u32 left = 0; left < image.width; left += 16) {
      put_symbol(bits, kAddressCodes, 0);
      put_symbol(bits, kITypeCodes, kIntra);
      for (u32 i = 0; i < 4; ++i) {
        put_block(bits, sample_block(image, 0, left + i % 2 * 8, top + i / 2 * 8), 0, dc[0]);
      }
      for (size_t plane = 1; plane < 3; ++plane) {
        put_block(bits, sample_block(image, plane, left, top), plane, dc[plane]);
      }
    }
  }
}

void put_sequence_header(BitWriter& bits, const RgbaImage& image) {
  start_unit(bits, kSequenceCode).put(image.width, 12).put(image.height, 12);
  bits.put(1, 4).put(3, 4);         // square pixels, 25 a second
  bits.put(0x3FFFF, 18).put(1, 1);  // a variable bit rate, and a marker
  bits.put(0x3FF, 10).put(0, 3);    // the largest buffer, and the default matrices
}

}  // namespace

// Paints and encodes one picture at a time, in order. The header takes its size from the first, so
// the others must match it.
Bytes encode_movie(u32 picture_count, const std::function<RgbaImage(u32 k)>& paint) {
  BitWriter bits;
  for (u32 k = 0; k < picture_count; ++k) {
    const RgbaImage image = paint(k);
    if (k == 0) put_sequence_header(bits, image);
    put_picture(bits, image, k);
  }
  return start_unit(bits, kSequenceEndCode).bytes();
}

}  // namespace tova::gamekit
