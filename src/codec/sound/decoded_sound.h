// A whole sound in memory. Its frames never change, so copies share them, across threads too.
#pragma once

#include <memory>
#include <vector>

#include "base/types.h"

namespace tova {

// About fifty minutes, and a gibibyte. No load makes more.
inline constexpr u64 kMaxSoundFrames = u64{1} << 27;

struct StereoFrame {
  bool operator==(const StereoFrame&) const = default;

  float left = 0;
  float right = 0;
};

using StereoFrames = std::vector<StereoFrame>;

constexpr StereoFrame interpolate(StereoFrame from, StereoFrame to, float fraction) {
  return {from.left + (to.left - from.left) * fraction,
          from.right + (to.right - from.right) * fraction};
}

struct DecodedSound {
  DecodedSound(StereoFrames all_frames, u32 rate)
      : frames(std::make_shared<const StereoFrames>(std::move(all_frames))), sample_rate(rate) {}

  u64 frame_count() const { return frames->size(); }

  std::shared_ptr<const StereoFrames> frames;
  u32 sample_rate;
};

}  // namespace tova
