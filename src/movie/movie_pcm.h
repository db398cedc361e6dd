// Lays blocks of decoded sound on a movie's time line, with silence where there are none.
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
  MoviePcm(u32 sample_rate, i64 tolerance, bool continuation)
      : sample_rate_(sample_rate), tolerance_(tolerance), continuation_(continuation) {}

  // What falls before frame 0 is dropped.
  Result<> assemble(i64 start, std::span<const float> samples, size_t channels);

  Result<DecodedSound> finish();

 private:
  u32 sample_rate_;
  i64 tolerance_;
  bool continuation_;
  std::optional<i64> last_start_;
  StereoFrames frames_;
};

}  // namespace tova
