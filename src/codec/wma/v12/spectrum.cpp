/*
 * Each spectrum line becomes a coefficient, noise or the sum of both, times the envelope there and
 * a gain. `build` works out the block's gain and either scales the coefficients itself or hands
 * over to `build_with_noise`, which moves through output, coefficients and envelope in step. The
 * noise table is filled once and read as a ring, so with noise coding the output depends on the
 * order of the `build` calls.
 */
#include "codec/wma/v12/spectrum.h"

#include <algorithm>
#include <cmath>

#include "base/arithmetic.h"

namespace tova::wma12 {
namespace {

// This is 10^(decibels / 20), with 3.321928 as log2(10): 20 dB gives exp2(3.32) = 10.
float gain_of_decibels(i32 decibels) {
  return std::exp2(static_cast<float>(decibels) * 0.05F * 3.321928F);
}

// Walks over an envelope in the lines of a block that may be of another size than its own.
class EnvelopeCursor {
 public:
  EnvelopeCursor(const Envelope& envelope, u32 bsize) : envelope_(envelope), bsize_(bsize) {}

  float operator[](u32 line) const { return envelope_.exponents[index_ + scaled(line)]; }
  void advance(u32 lines) { index_ += scaled(lines); }

  // Steps back by at least one entry, as `scaled(1)` is 0 when the envelope's own block is the
  // shorter, and stops at entry 0.
  float before() const {
    const u32 step = std::max(scaled(1), 1U);
    return envelope_.exponents[index_ - std::min(index_, step)];
  }

 private:
  u32 scaled(u32 lines) const { return lines << bsize_ >> envelope_.bsize; }

  const Envelope& envelope_;
  u32 bsize_;
  u32 index_ = 0;
};

// Each noise band's mean square envelope, as a share of the last one's.
std::array<float, kMaxBands> relative_energies(const ChannelCoding& channel,
                                               const BlockLayout& block, u32 bsize) {
  std::array<float, kMaxBands> energies{};
  // Stays 1 when no band has noise, so that the division below leaves the zeros alone.
  float last = 1;
  EnvelopeCursor envelope(channel.envelope, bsize);
  envelope.advance(block.noise_band_start);
  for (size_t band = 0; band < block.noise_bands.size(); ++band) {
    const u32 width = block.noise_bands[band];
    if (channel.noise_band_gain[band]) {
      float sum = 0;
      for (u32 i = 0; i < width; ++i) sum += envelope[i] * envelope[i];
      last = energies[band] = sum / static_cast<float>(width);
    }
    envelope.advance(width);
  }
  for (float& energy : energies) energy /= last;
  return energies;
}

}  // namespace

SpectrumBuilder::SpectrumBuilder(const Layout& layout)
    : layout_(layout), noise_level_(layout.exponent_vlc ? 0.02F : 0.04F) {
  if (!layout.noise_coding) return;
  constexpr float kUnitVariance = 8.0654899e-10F;  // sqrt(3) / 2^31
  noise_table_.resize(kNoiseTableSize);
  u32 seed = 1;
  for (float& noise : noise_table_) {
    // The product wraps modulo 2^32; read as signed, it spreads over the whole i32 range, which
    // the factor below brings to an RMS of `noise_level_`.
    seed = seed * 314159 + 1;
    noise = static_cast<float>(static_cast<i32>(seed)) * (noise_level_ * kUnitVariance);
  }
}

void SpectrumBuilder::build(const ChannelCoding& channel, u32 bsize, i32 total_gain,
                            std::span<float> spectrum) {
  const float half = static_cast<float>(spectrum.size()) / 2;
  // For 2048 lines `half` is 1024, so version 1 gets 1/32 and version 2 gets 1/1024.
  const float norm = layout_.version == 1 ? 1 / half * std::sqrt(half) : 1 / half;
  // Dividing by the envelope's maximum makes `total_gain` the gain at the envelope's peak.
  const float mult = gain_of_decibels(total_gain) / channel.envelope.max * norm;
  std::ranges::fill(spectrum, 0.0F);
  if (layout_.noise_coding) return build_with_noise(channel, bsize, norm, mult, spectrum);

  const EnvelopeCursor envelope(channel.envelope, bsize);
  const auto lines = spectrum.subspan(layout_.coef_start, channel.coef_count);
  for (u32 i = 0; i < lines.size(); ++i) lines[i] = channel.raw_coefs[i] * envelope[i] * mult;
}

void SpectrumBuilder::build_with_noise(const ChannelCoding& channel, u32 bsize, float norm,
                                       float mult, std::span<float> spectrum) {
  const BlockLayout& block = layout_.blocks[bsize];
  EnvelopeCursor envelope(channel.envelope, bsize);
  auto line = spectrum.begin();
  // Moves only in `add_coded`, as `raw_coefs` has no entries for the bands that noise replaces.
  auto coef = channel.raw_coefs.begin();
  const auto add_noise = [&](u32 width, float gain) {
    for (u32 i = 0; i < width; ++i) *line++ = next_noise() * envelope[i] * gain;
    envelope.advance(width);
  };
  const auto add_coded = [&](u32 width) {
    for (u32 i = 0; i < width; ++i) *line++ = (next_noise() + *coef++) * envelope[i] * mult;
    envelope.advance(width);
  };

  add_noise(layout_.coef_start, mult);
  add_coded(saturating_sub(block.noise_band_start, layout_.coef_start));
  const auto energies = relative_energies(channel, block, bsize);
  for (size_t band = 0; band < block.noise_bands.size(); ++band) {
    if (const std::optional<i32> gain = channel.noise_band_gain[band]) {
      // Dividing by `noise_level_` undoes the table's own level, so the band's coded gain alone
      // sets the loudness. With mean squares of 4 and 16 in two noise bands, the shares are 0.25
      // and 1, and the lower band gets half the gain of the upper.
      add_noise(block.noise_bands[band], std::sqrt(energies[band]) * gain_of_decibels(*gain) /
                                             (channel.envelope.max * noise_level_) * norm);
    } else {
      add_coded(block.noise_bands[band]);
    }
  }
  // Above the coded lines there is no envelope to follow, so its last value before the cursor is
  // held up to the block's end.
  const float top_gain = mult * envelope.before();
  for (float& top_line : spectrum.subspan(block.coef_end)) top_line = next_noise() * top_gain;
}

}  // namespace tova::wma12
