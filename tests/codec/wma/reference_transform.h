// The inverse MDCT as it is defined, and the comparison of decoded samples with it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <span>
#include <vector>

#include "base/types.h"

namespace tova::test {

using Lines = std::map<u32, double>;

// Sample `m` of the 2 * `size`.
inline double imdct_sample(const Lines& lines, double size, double m) {
  double sum = 0;
  for (const auto& [k, value] : lines) {
    sum -= value * std::cos(std::numbers::pi / size * (m + 0.5 + size / 2) * (k + 0.5));
  }
  return sum;
}

// Adds a block that covers `len` samples from `start`, and fades in and out around those borders
// over `rise` and `fall` samples.
inline void add_block(std::vector<double>& sound, const Lines& lines, double scale, int start,
                      int len, int rise, int fall) {
  const auto slope = [](double distance, int width) {
    return std::sin(std::clamp(distance / width + 0.5, 0.0, 1.0) * std::numbers::pi / 2);
  };
  for (int m = 0; m < 2 * len; ++m) {
    const int at = start - len / 2 + m;
    if (at < 0 || at >= std::ssize(sound)) continue;
    sound[static_cast<size_t>(at)] += scale * imdct_sample(lines, len, m) *
                                      slope(at + 0.5 - start, rise) *
                                      slope(start + len - at - 0.5, fall);
  }
}

inline void expect_channel(std::span<const float> samples, size_t channel, size_t channels,
                           const std::vector<double>& expected) {
  ASSERT_EQ(samples.size(), expected.size() * channels);
  double peak = 0;
  for (const double value : expected) peak = std::max(peak, std::abs(value));
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_NEAR(samples[i * channels + channel], expected[i], peak * 1e-4)
        << "sample " << i << " of channel " << channel;
  }
}

}  // namespace tova::test
