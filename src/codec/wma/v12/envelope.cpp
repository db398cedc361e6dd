/*
 * Reads a channel's envelope for one block and notes its largest value and block size. The layout
 * decides between two codings: a running exponent stepped from band to band and looked up as a
 * power of ten, or a few codebook values from which a smooth curve is computed line by line. The
 * cosines for the second are prepared in the constructor. The reader itself keeps no state between
 * calls; what lasts is in the caller's Envelope.
 */
#include "codec/wma/v12/envelope.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "codec/wma/v12/lsp_codebook.h"

namespace tova::wma12 {
namespace {

constexpr i32 kLowestExponent = -60;
constexpr i32 kHighestExponent = 95;
constexpr i32 kNoStepSymbol = 60;
constexpr i32 kVersion1FirstExponentBias = 10;
constexpr i32 kVersion2StartExponent = 36;

float exponent_power(i32 exponent) {
  static const auto powers = [] {
    std::array<float, kHighestExponent - kLowestExponent + 1> table;
    i32 next = kLowestExponent;
    for (float& power : table) power = static_cast<float>(std::pow(10.0, next++ / 16.0));
    return table;
  }();
  // No range check here: the caller must have tested the exponent. Sixteen steps make a factor of
  // ten, so 36 gives 10^2.25, about 178.
  return powers[static_cast<size_t>(exponent - kLowestExponent)];
}

// x^(-1/4), from a table for the float's exponent and 128 straight lines for its mantissa. Unlike
// the true function it is finite at 0.
class InverseFourthRoot {
 public:
  InverseFourthRoot() {
    for (size_t i = 0; i < pow_exp_table_.size(); ++i) {
      pow_exp_table_[i] = std::exp2((static_cast<float>(i) - 126) * -0.25F);
    }
    float right = 1;
    for (size_t i = pow_mant_base_.size(); i-- > 0;) {
      const float left = 1 / std::sqrt(std::sqrt(static_cast<float>(128 + i) / 256));
      // `along` runs from 1 to 2, so base plus slope must give `left` and base plus twice the
      // slope `right`. Going downwards, one line's left end serves as the next one's right.
      pow_mant_base_[i] = 2 * left - right;
      pow_mant_slope_[i] = right - left;
      right = left;
    }
  }

  float operator()(float x) const {
    const auto bits = std::bit_cast<u32>(x);
    const u32 line = bits >> 16 & 127;
    const auto along = std::bit_cast<float>((bits & 0xFFFF) << 7 | std::bit_cast<u32>(1.0F));
    return (along * pow_mant_slope_[line] + pow_mant_base_[line]) *
           pow_exp_table_[bits >> 23 & 255];
  }

 private:
  std::array<float, 256> pow_exp_table_;
  std::array<float, 128> pow_mant_base_, pow_mant_slope_;
};

}  // namespace

EnvelopeReader::EnvelopeReader(const Layout& layout, const WmaVlc& exponent_code)
    : layout_(layout), exponent_code_(exponent_code) {
  if (layout.exponent_vlc) return;
  const float step = std::numbers::pi_v<float> / static_cast<float>(layout.frame_len);
  for (u32 i = 0; i < layout.frame_len; ++i) {
    lsp_cos_.push_back(2 * std::cos(static_cast<float>(i) * step));
  }
}

WmvResult<> EnvelopeReader::read(BitReader& bits, u32 bsize, Envelope& envelope) const {
  const auto exponents = std::span(envelope.exponents).first(layout_.blocks[bsize].len);
  envelope.max = layout_.exponent_vlc ? TOVA_TRY(read_bands(bits, bsize, exponents))
                                      : read_line_spectral_pairs(bits, exponents);
  // Set only after success. On an error some exponents may already be overwritten while these two
  // fields still describe the old envelope.
  envelope.bsize = bsize;
  envelope.ready = true;
  return {};
}

WmvResult<float> EnvelopeReader::read_bands(BitReader& bits, u32 bsize,
                                            std::span<float> exponents) const {
  TOVA_TRY(exponent_code_.require("WMA exponent"));
  const std::vector<u32>& widths = layout_.blocks[bsize].exponent_bands;
  i32 exponent = kVersion2StartExponent;
  float max = 0;
  // The widths never add up to more than the block, but they may fall short of it.
  for (size_t band = 0, line = 0; line < exponents.size(); line += widths[band++]) {
    if (band == 0 && layout_.version == 1) {
      exponent = static_cast<i32>(bits.read(5)) + kVersion1FirstExponentBias;
    } else {
      // Version 2 codes even its first band as a step, from 36: symbol 63 gives 39. A band of
      // width zero still takes a code from the stream.
      exponent += exponent_code_.read(bits) - kNoStepSymbol;
    }
    if (exponent < kLowestExponent || exponent > kHighestExponent) {
      return invalid_data("Exponent out of range: {}", exponent);
    }
    // Must come before widths[band] is used, since the widths can run out before the block is
    // full.
    if (band == widths.size()) {
      return invalid_data("exponent band table exhausted: bsize={} block_len={} q={} bands={}",
                          bsize, exponents.size(), line, widths.size());
    }
    const float power = exponent_power(exponent);
    std::ranges::fill(exponents.subspan(line, widths[band]), power);
    max = std::max(max, power);
  }
  return max;
}

float EnvelopeReader::read_line_spectral_pairs(BitReader& bits, std::span<float> exponents) const {
  static const InverseFourthRoot inverse_fourth_root;
  std::array<float, std::size(kLspCodebook)> lsp;
  for (size_t i = 0; i < lsp.size(); ++i) {
    lsp[i] = kLspCodebook[i].values[bits.read(kLspCodebook[i].index_bits)];
  }
  float max = 0;
  for (size_t line = 0; line < exponents.size(); ++line) {
    const float w = lsp_cos_[line];
    float q = 0.5F;
    float p = 0.5F;
    for (size_t i = 0; i < lsp.size(); i += 2) {
      q *= w - lsp[i];
      p *= w - lsp[i + 1];
    }
    // As w lies between -2 and 2, neither term is negative, but their sum may be 0.
    exponents[line] = inverse_fourth_root((w + 2) * q * q + (2 - w) * p * p);
    max = std::max(max, exponents[line]);
  }
  return max;
}

}  // namespace tova::wma12
