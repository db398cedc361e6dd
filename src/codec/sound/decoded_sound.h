// A whole sound in memory. Its frames never change, so copies share them, across threads too.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "base/hold_budget.h"
#include "base/result.h"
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
  // `charge`, when given, holds the frames against the budget for as long as any copy lives.
  DecodedSound(StereoFrames all_frames, u32 rate, HoldCharge charge = {});

  u64 frame_count() const { return frames->size(); }

  std::shared_ptr<const StereoFrames> frames;
  u32 sample_rate;
};

// The frames of a sound while it decodes. Their room grows as a vector's would, but never past
// `kMaxSoundFrames`, and each growth is held against the budget's bound of decoded sounds before
// it is taken: a sound too long for either is refused without taking the memory that it asks for.
class GrowingSound {
 public:
  explicit GrowingSound(HoldBudget& budget);

  // Room for `count` frames in all, which a file may claim before it is decoded.
  Result<> reserve(u64 count);

  // Adds the whole frames of interleaved samples: their first two channels, or the only one on
  // both sides.
  Result<> append(std::span<const float> samples, size_t channels);

  // Room for `count` frames more, which then read as silence.
  Result<> extend_to(u64 count);

  StereoFrames& frames() { return frames_; }
  u64 size() const { return frames_.size(); }

  // The sound, in as little room as it needs.
  DecodedSound finish(u32 rate) &&;

 private:
  Result<> make_room(u64 count);

  StereoFrames frames_;
  HoldCharge charge_;
};

// "a sound of 134217729 frames would pass the 134217728 frames that one sound may hold"
Error sound_too_long(u64 frames);

}  // namespace tova
