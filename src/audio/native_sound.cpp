/*
 * Wraps a sound so that it can be paused, resumed, stopped and faded from another thread.
 * `send_request` writes between two increments of `seq`; `on_start_processing` takes the request
 * at the start of a block, and `process` carries out the fade by the clock. While silent, the
 * inner sound is not processed and so keeps its place.
 */
#include "audio/native_sound.h"

#include <algorithm>

namespace tova {

using enum SoundMode;

SoundControl::SoundControl(std::shared_ptr<const SoundClock> sound_clock, u32 fade_in_ms)
    : clock(std::move(sound_clock)),
      fade_ms(fade_in_ms),
      start_clock(clock->load()),
      state(fade_in_ms > 0 ? FadingIn : Playing) {}

void SoundControl::send_request(SoundRequest what, u32 fade, i32 status) {
  ++seq;
  request = what;
  fade_ms = fade;
  start_clock = clock->load();
  native_status = status;
  ++seq;
}

NativeSound::NativeSound(std::unique_ptr<Sound> inner, std::shared_ptr<SoundControl> control)
    : inner_(std::move(inner)),
      control_(std::move(control)),
      fade_ms_(control_->fade_ms),
      start_clock_(control_->start_clock),
      mode_(control_->state) {}

void NativeSound::on_start_processing() {
  inner_->on_start_processing();
  const u32 seq = control_->seq;
  // A finished sound takes no more requests; an odd number means that one is half written.
  if (mode_ == Finished || seq % 2 != 0 || seq == last_seq_) return;
  const SoundRequest request = control_->request;
  const u32 fade_ms = control_->fade_ms;
  const u32 start_clock = control_->start_clock;
  if (control_->seq != seq) return;  // torn; the next block reads it again

  last_seq_ = seq;
  // Resuming during a fade-out fades in from zero. Resuming from full silence instead waits: with
  // a fade of 500 the sound stays silent for 500 ms, then returns at full volume.
  mode_ =
      request == SoundRequest::Resume && silent_ ? AwaitingResume : static_cast<SoundMode>(request);
  fade_ms_ = fade_ms;
  start_clock_ = start_clock;
  if (request == SoundRequest::Stop) control_->native_status = sound_status::kStop;
  if (fade_ms == 0) complete_transition();
  control_->state = mode_;
}

bool NativeSound::is_fading() const {
  return mode_ == FadingIn || mode_ == Pausing || mode_ == Stopping || mode_ == AwaitingResume;
}

void NativeSound::complete_transition() {
  // If a newer request is waiting, its status must not be overwritten.
  if (control_->seq == last_seq_) control_->native_status = sound_status::kSettled;
  mode_ = mode_ == Pausing ? Paused : mode_ == Stopping ? Finished : Playing;
  silent_ = mode_ != Playing;
  control_->state = mode_;
}

void NativeSound::process(std::span<StereoFrame> block, u32 output_rate) {
  // Unsigned, so it holds across a wrap: from 4294967290 to 10 is 16 ms.
  const u32 elapsed = *control_->clock - start_clock_;
  if (is_fading() && elapsed >= fade_ms_) complete_transition();
  if (silent_) {
    std::ranges::fill(block, StereoFrame{});
    return;
  }

  inner_->process(block, output_rate);
  if (is_fading()) {
    // The fade time cannot be 0 here, as that would have completed above. At 50 of 200 ms the gain
    // is 0.25 going in and 0.75 going out, for the whole block.
    const float progress = static_cast<float>(elapsed) / static_cast<float>(fade_ms_);
    const float gain = mode_ == FadingIn ? progress : 1 - progress;
    for (StereoFrame& frame : block) frame = {frame.left * gain, frame.right * gain};
  }
  if (inner_->finished()) {
    // Set only when the inner sound ends, not after a stop.
    control_->finished = true;
    control_->state = Finished;
  }
}

}  // namespace tova
