// Starting, stopping and pausing the slots' sounds, and retiring those that have ended.
#include "audio/audio_backend.h"
#include "base/arithmetic.h"
#include "base/log.h"

namespace tova {
namespace {

constexpr u32 kDeclickMs = 10;

// Only music honours byte positions.
Result<PlayRange> play_range(const SoundSlot& slot) {
  PlayRange range;
  if (!slot.is_music() || !slot.source_format.has_layout()) return range;
  // Fails on a negative offset or an unknown frame size. A start exactly at the end passes the
  // check below.
  range.start = TOVA_TRY(slot.frame_at(slot.native_initial_offset));
  if (range.start > slot.frame_count()) {
    return fail("native initial byte offset exceeds decoded audio");
  }
  // A loop end of 0 makes no cut. Otherwise the cut may equal the frame count: bytes 4000 to 8000
  // at 4 bytes a frame give start 1000 and cut 2000.
  if (slot.native_loop_set && slot.native_loop_end != 0) {
    range.cut = TOVA_TRY(slot.frame_at(slot.native_loop_end));
    if (range.cut <= range.start || range.cut > slot.frame_count()) {
      return fail("unsupported native byte range outside decoded audio");
    }
  }
  return range;
}

Result<std::unique_ptr<Sound>> make_stream_decoder(const StreamSource& source, PlayRange range,
                                                   PlayingSound& playing) {
  auto decoder = TOVA_TRY(open_stream_source(source));
  // Shared with the StreamingSound, so that drain_stream_errors can fetch its error later.
  playing.stream = std::make_shared<StreamBuffer>();
  return std::make_unique<StreamingSound>(std::move(decoder), range, playing.link, playing.stream);
}

Result<std::unique_ptr<Sound>> make_sound(const SoundSlot& slot, PlayRange range,
                                          PlayingSound& playing) {
  // StaticSound divides by the rate, so zero is refused here. The slot must hold a source, which
  // is dereferenced unchecked.
  if (slot.sample_rate() == 0) return fail("unknown sample rate");
  if (const auto* sound = std::get_if<DecodedSound>(&*slot.source)) {
    return std::make_unique<StaticSound>(*sound, range, playing.link);
  }
  return make_stream_decoder(std::get<StreamSource>(*slot.source), range, playing);
}

void drain_stream_errors(const PlayingSound& playing) {
  if (!playing.stream) return;
  if (const auto error = playing.stream->take_error()) {
    TOVA_ERROR("qel_vm::audio::native_sound", "streaming audio decode failed: {}", *error);
  }
}

void retire_if_ended(SoundSlot& slot) {
  // Asked first: a stream that has ended has left its error by then.
  const bool ended = slot.playing->has_ended();
  drain_stream_errors(*slot.playing);
  if (!ended) return;
  // This and the status must be read before the reset, which lets go of the control they come
  // from.
  const bool ran_out = slot.playing->control->finished;
  slot.native_status = slot.current_native_status();
  slot.playing.reset();
  // Music loses its source however it ended, a movie only when it ran out. Other groups keep
  // theirs for another play.
  if (slot.is_music() || (slot.is_music_or_movie() && ran_out)) slot.drop_source();
}

}  // namespace

// Replaces whatever the slot is playing. With the back end disabled it succeeds and changes
// nothing. The range is worked out before the old sound is dropped, so a bad one leaves that sound
// playing, while a later failure leaves the slot silent. The slot's clock, loop mode and status
// change only once the mixer has accepted the new sound.
Result<> AudioBackend::play_handle(AudioHandle handle, bool loop, u32 fade_in_ms) {
  if (!enabled()) return {};
  SoundSlot& slot = *TOVA_TRY(loaded_slot(handle));
  const PlayRange range = TOVA_TRY(play_range(slot));
  slot.playing.reset();

  auto playing = std::make_unique<PlayingSound>();
  playing->control = std::make_shared<SoundControl>(clock_, fade_in_ms);
  // Filled in before the mixer gets the link, so the first block already has its level, rate and
  // loop.
  SoundLink& link = *playing->link;
  set_levels(slot, link);
  link.playback_rate = slot.playback_rate();
  if (loop) link.loop_region = slot.loop_frames.region();
  TOVA_DEBUG(kAudioLog, "[trace-audio] play handle={} loop_mode={:d} effective_raw={} db={:.2f}",
             handle, loop, effective_volume(slot), link.volume_db.load());

  auto sound = TOVA_TRY(make_sound(slot, range, *playing));
  TOVA_TRY(mixer_->play(std::make_unique<NativeSound>(std::move(sound), playing->control),
                        playing->link));
  slot.playing = std::move(playing);
  slot.action_clock = *clock_;
  slot.action_fade_ms = fade_in_ms;
  slot.loop_mode = loop;
  slot.paused = false;
  slot.native_status = sound_status::kSettled;
  return {};
}

Result<> AudioBackend::play_slot(AudioHandle handle, bool loop) {
  SoundSlot& slot = *TOVA_TRY(find_slot(handle));
  if (slot.is_music_or_movie()) return play_handle(handle, loop, kDeclickMs);

  // For the other groups a plain play does not count as an action.
  const auto before =
      std::tuple(slot.action_clock, slot.action_fade_ms, slot.current_native_status());
  TOVA_TRY(play_handle(handle, loop, 0));
  std::tie(slot.action_clock, slot.action_fade_ms, slot.native_status) = before;
  // While a sound plays, current_native_status reads the control, so the old status must go there
  // too. With the back end disabled nothing was started, and playing can be null.
  if (slot.playing) slot.playing->control->native_status = slot.native_status;
  return {};
}

Result<> AudioBackend::stop_slot(AudioHandle handle) {
  SoundSlot& slot = *TOVA_TRY(find_slot(handle));
  if (!slot.playing) return {};
  slot.playing.reset();
  slot.native_status = sound_status::kSettled;
  if (slot.is_music()) slot.drop_source();
  return {};
}

Result<> AudioBackend::stop_slot_faded(AudioHandle handle, u32 fade_ms) {
  SoundSlot& slot = *TOVA_TRY(find_slot(handle));
  // A sound already fading out, for a pause or a stop, ignores another faded stop, but a fade of 0
  // is still sent. The slot keeps its PlayingSound until update_audio_frame finds that it has
  // ended.
  if (!slot.playing || (fade_ms != 0 && slot.playing->is_fading_out())) return {};
  slot.action_clock = *clock_;
  slot.action_fade_ms = fade_ms;
  slot.playing->control->send_request(
      SoundRequest::Stop, fade_ms, fade_ms != 0 ? sound_status::kFadingStop : sound_status::kStop);
  return {};
}

// Returns whether a request was sent. The paused flag follows the request at once, and may be
// ahead of what the audio thread has done.
Result<bool> AudioBackend::set_slot_paused(AudioHandle handle, bool pause, u32 fade_ms) {
  SoundSlot& slot = *TOVA_TRY(find_slot(handle));
  if (!slot.is_playing() || pause == slot.paused) return false;
  slot.paused = pause;
  // Unlike a stop, an instant pause or resume leaves the last action's clock and fade alone.
  if (fade_ms != 0) {
    slot.action_clock = *clock_;
    slot.action_fade_ms = fade_ms;
  }
  slot.playing->control->send_request(pause ? SoundRequest::Pause : SoundRequest::Resume, fade_ms,
                                      pause ? sound_status::kPause : sound_status::kResume);
  return true;
}

Result<bool> AudioBackend::slot_playback_state(AudioHandle handle) const {
  const SoundSlot& slot = *TOVA_TRY(slot_ref(handle));
  // Paused music still counts as playing. For the rest this depends on the order of SoundMode:
  // Paused and the modes after it do not count.
  return slot.is_playing() && (slot.is_music() || slot.playing->control->state < SoundMode::Paused);
}

void AudioBackend::update_audio_frame() {
  for (auto& group : slots_) {
    for (SoundSlot& slot : group) {
      if (slot.playing) retire_if_ended(slot);
    }
  }
  if (mixer_) mixer_->collect_finished();
}

void AudioBackend::drain_audio_stop_queue(std::vector<AudioHandle>& queue) {
  // A slot queued twice, or released since, is already what releasing it would make it.
  for (const AudioHandle handle : queue) std::ignore = release_slot(handle);
  queue.clear();
}

// Bypasses the slots: there is no PlayingSound or SoundControl, so the caller steers the sound
// through the returned link.
Result<SoundHandle> AudioBackend::play_movie_audio(DecodedSound sound, double start_seconds,
                                                   float volume_db) {
  if (!enabled()) return fail("movie audio backend is disabled");
  if (sound.sample_rate == 0) return fail("movie audio playback failed: unknown sample rate");
  const auto link = std::make_shared<SoundLink>();
  link->volume_db = volume_db;
  // Adding a half rounds to the nearest frame: 0.0001 s at 48000 Hz is 4.8, which gives frame 5.
  const PlayRange range{.start = trunc_sat<u32>(start_seconds * sound.sample_rate + 0.5)};
  const auto played =
      mixer_->play(std::make_unique<StaticSound>(std::move(sound), range, link), link);
  if (!played) return fail("movie audio playback failed: {}", played.error());
  return link;
}

}  // namespace tova
