/*
 * Mixes up to `kMaxSounds` tracks, passing each between two threads by its atomic state. `play`
 * fills an idle track and marks it `Playing`; `render` claims it as `Rendering`, adds its frames
 * and hands it back as `Playing` or `Idle`; `reclaim` destroys the sound on the main thread.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace tova {
namespace {

StereoFrame channel_gains(const SoundLink& link) {
  const float db = link.volume_db;
  const float gain = db > kSilenceDb ? std::pow(10.0F, db / 20) : 0;
  // Centre gives both sides a factor of 1; full right gives 0 and about 1.41, so the summed power
  // stays the same.
  const float panning = std::clamp(link.panning.load(), -1.0F, 1.0F);
  return {gain * std::sqrt(1 - panning), gain * std::sqrt(1 + panning)};
}

// A floating-point file can hold anything.
float limit(float sample) { return std::isnan(sample) ? 0 : std::clamp(sample, -1.0F, 1.0F); }

}  // namespace

// A sound that was told to stop need not wait for the next block to give up its track, so a script
// can restart sounds any number of times between two blocks.
bool Mixer::reclaim(Track& track) {
  if (!track.sound) return true;
  State playing = State::Playing;
  // If the audio thread is rendering the track, the exchange fails and the track is left for a
  // later call.
  if (track.link->stop_now) track.state.compare_exchange_strong(playing, State::Idle);
  if (track.state != State::Idle) return false;
  track.link->stopped = true;
  track.sound.reset();
  track.link.reset();
  return true;
}

Result<> Mixer::play(std::unique_ptr<Sound> sound, SoundHandle link) {
  if (!made_) {
    made_ = std::make_unique<Tracks>();
    // Pairs with the acquire in `render`, which thus sees the tracks fully built.
    tracks_.store(made_.get(), std::memory_order_release);
  }
  for (Track& track : made_->tracks) {
    if (!reclaim(track)) continue;
    track.sound = std::move(sound);
    track.link = std::move(link);
    // Stored last, since from here on the audio thread may use the sound and link.
    track.state = State::Playing;
    return {};
  }
  return fail("the mixer cannot play more than {} sounds at once", kMaxSounds);
}

void Mixer::collect_finished() {
  if (!made_) return;
  for (Track& track : made_->tracks) reclaim(track);
}

// Whether the sound goes on.
bool Mixer::add_track(Track& track, std::span<StereoFrame> block, std::span<StereoFrame> sum) {
  if (track.link->stop_now) return false;
  const StereoFrame gain = channel_gains(*track.link);
  track.sound->on_start_processing();
  while (!sum.empty()) {
    // An output of 1200 frames is rendered as 512, 512 and 176.
    const auto part = block.first(std::min(sum.size(), block.size()));
    track.sound->process(part, output_rate_);
    for (size_t i = 0; i < part.size(); ++i) {
      sum[i].left += part[i].left * gain.left;
      sum[i].right += part[i].right * gain.right;
    }
    sum = sum.subspan(part.size());
  }
  return !track.sound->finished();
}

void Mixer::render(std::span<StereoFrame> output) {
  std::ranges::fill(output, StereoFrame{});
  Tracks* const made = tracks_.load(std::memory_order_acquire);
  if (made == nullptr) return;
  for (Track& track : made->tracks) {
    State state = track.state;
    // The main thread may reclaim a stopped track between the load and this exchange, so only the
    // winner touches it.
    if (state != State::Playing || !track.state.compare_exchange_strong(state, State::Rendering)) {
      continue;
    }
    const bool goes_on = add_track(track, made->block, output);
    if (!goes_on) track.link->stopped = true;
    // Must come after the last use of the link: once `Idle`, the track may be emptied at any
    // moment.
    track.state = goes_on ? State::Playing : State::Idle;
  }
  for (StereoFrame& frame : output) frame = {limit(frame.left), limit(frame.right)};
}

}  // namespace tova
