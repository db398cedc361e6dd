/*
 * Plays a fully decoded sound into mixer blocks, resampling by linear steps through its frames,
 * while rate and loop are read afresh from the shared link for each block and the position is
 * written back to it.
 */
#include "audio/static_sound.h"

#include <algorithm>
#include <cmath>

namespace tova {

StaticSound::StaticSound(DecodedSound sound, PlayRange range, SoundHandle link)
    : sound_(std::move(sound)),
      link_(std::move(link)),
      length_(static_cast<u32>(std::min({sound_.frame_count(), range.cut, kMaxSoundFrames}))),
      position_(static_cast<double>(range.start)) {
  // Published here so that a cursor query before the first block sees the start.
  link_->position_seconds = position_ / sound_.sample_rate;
}

void StaticSound::process(std::span<StereoFrame> block, u32 output_rate) {
  // A 22050 Hz sound at rate 1 into 44100 Hz output advances half a frame per output frame.
  const double step = sound_.sample_rate * link_->playback_rate.load() / output_rate;
  LoopRegion loop = link_->loop_region;
  if (loop.loops()) loop = loop.within(length_);
  const u32 end = loop.loops() ? loop.end : length_;
  const StereoFrame* const frames = sound_.frames->data();

  double position = position_;
  auto out = block.begin();
  for (; out != block.end(); ++out, position += step) {
    if (position >= end) [[unlikely]] {
      if (!loop.loops()) break;
      // Keeps the overshoot, so the loop stays in time: with a loop of 100 to 300, position 305.5
      // becomes 105.5.
      position = loop.start + std::fmod(position - loop.start, end - loop.start);
    }
    const u32 at = std::min(static_cast<u32>(position), end - 1);
    // The last frame blends into the loop's first, or into itself when there is no loop.
    const u32 next = at + 1 < end ? at + 1 : loop.loops() ? loop.start : at;
    *out = interpolate(frames[at], frames[next], static_cast<float>(position - at));
  }
  std::fill(out, block.end(), StereoFrame{});

  position_ = position;
  finished_ = !loop.loops() && position >= end;
  link_->position_seconds = position / sound_.sample_rate;
}

}  // namespace tova
