/*
 * Places blocks of samples in one growing stereo buffer, which `finish` hands over. Where a block
 * lands can depend on the one before, so blocks must come in order. A block is checked in full
 * before any of it is laid, and mono goes to both channels.
 */
#include "movie/movie_pcm.h"

#include <algorithm>
#include <cmath>

namespace tova {

Result<> MoviePcm::assemble(i64 start, std::span<const float> samples, size_t channels) {
  if (channels != 1 && channels != 2)
    return fail("unsupported movie audio channel count {}", channels);
  if (samples.size() % channels != 0) return fail("partial movie audio PCM frame");
  if (!std::ranges::all_of(samples, [](float sample) { return std::isfinite(sample); })) {
    return fail("non-finite movie audio sample");
  }
  const auto length = static_cast<i64>(frames_.size());
  // The first block keeps its stated start. Later starts are compared as they were given, not as
  // they were joined.
  if (const auto last_start = std::exchange(last_start_, start)) {
    const bool continues = continuation_ && *last_start == start;
    if (continues || std::abs(start - length) <= tolerance_) start = length;
  }

  const i64 end = start + static_cast<i64>(samples.size() / channels);
  if (end > kMaxFrames) return fail("movie audio exceeds PCM limit");
  const i64 kept_end = std::min(end, heard_frames_);
  if (kept_end > length) TOVA_TRY(frames_.extend_to(static_cast<u64>(kept_end)));
  StereoFrames& frames = frames_.frames();
  // With a start of -3 the first three frames are passed over, and the fourth lands at 0.
  for (i64 at = std::max<i64>(start, 0); at < kept_end; ++at) {
    const auto frame = samples.subspan(static_cast<size_t>(at - start) * channels, channels);
    frames[static_cast<size_t>(at)] = {frame.front(), frame.back()};
  }
  return {};
}

Result<DecodedSound> MoviePcm::finish() {
  if (frames_.size() == 0) return fail("movie audio stream produced no samples");
  return std::move(frames_).finish(sample_rate_);
}

}  // namespace tova
