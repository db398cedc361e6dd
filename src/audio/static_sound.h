// Plays a sound that lies whole in memory, at any rate, by linear interpolation. At the output's
// own rate the frames pass unchanged, and a loop's seam is exact to the sample.
#pragma once

#include "audio/mixer.h"

namespace tova {

// The part of a source that is played.
struct PlayRange {
  u64 start = 0;
  u64 cut = kMaxSoundFrames;  // the frames from here on are left out
};

class StaticSound final : public Sound {
 public:
  StaticSound(DecodedSound sound, PlayRange range, SoundHandle link);

  void process(std::span<StereoFrame> block, u32 output_rate) override;
  bool finished() const override { return finished_; }

 private:
  DecodedSound sound_;
  SoundHandle link_;
  u32 length_;
  double position_;  // in source frames
  bool finished_ = false;
};

}  // namespace tova
