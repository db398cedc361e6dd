// Turns what a block codes for one channel into its spectrum: the values scaled by the envelope and
// the gain and, at low bit rates, noise where nothing was coded.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "codec/wma/v12/envelope.h"
#include "codec/wma/v12/layout.h"

namespace tova::wma12 {

struct ChannelCoding {
  bool coded = false;
  u32 coef_count = 0;
  std::array<float, kMaxFrameLen> raw_coefs{};  // leaves out the bands that noise stands in for
  std::array<std::optional<i32>, kMaxBands> noise_band_gain;  // present for those bands
  Envelope envelope;
};

class SpectrumBuilder {
 public:
  // `layout` must outlive the builder.
  explicit SpectrumBuilder(const Layout& layout);

  void build(const ChannelCoding& channel, u32 bsize, i32 total_gain, std::span<float> spectrum);

 private:
  void build_with_noise(const ChannelCoding& channel, u32 bsize, float norm, float mult,
                        std::span<float> spectrum);
  float next_noise() { return noise_table_[noise_pos_++ % kNoiseTableSize]; }

  static constexpr size_t kNoiseTableSize = 8192;

  const Layout& layout_;
  float noise_level_;
  std::vector<float> noise_table_;
  size_t noise_pos_ = 0;  // one sequence runs through all channels and blocks
};

}  // namespace tova::wma12
