// Lays blocks of decoded sound on a movie's time line, with silence where there are none. What it
// lays is held against the budget's bound of decoded sounds as it grows.
#pragma once

#include <optional>

#include "base/result.h"
#include "codec/sound/decoded_sound.h"

namespace tova {

class MoviePcm {
 public:
  static constexpr i64 kMaxFrames = i64{1} << 25;

  // A later block that starts within `tolerance` frames of the end so far is joined to it. With
  // `continuation`, so is one that names the same start as the block before.
  MoviePcm(u32 sample_rate, i64 tolerance, bool continuation, HoldBudget& budget)
      : sample_rate_(sample_rate),
        tolerance_(tolerance),
        continuation_(continuation),
        frames_(budget) {}

  // What falls before frame 0 is dropped, and so is what falls after `heard_frames`, when given.
  Result<> assemble(i64 start, std::span<const float> samples, size_t channels);

  // The frames past this one are never heard: no block is laid there.
  void hear_up_to(i64 frames) { heard_frames_ = std::clamp<i64>(frames, 0, kMaxFrames); }

  Result<DecodedSound> finish();

 private:
  u32 sample_rate_;
  i64 tolerance_;
  bool continuation_;
  i64 heard_frames_ = kMaxFrames;
  std::optional<i64> last_start_;
  GrowingSound frames_;
};

}  // namespace tova
