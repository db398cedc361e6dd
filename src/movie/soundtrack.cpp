/*
 * Decodes a movie's sound once, at construction, then starts it from the movie's clock. Syncing
 * may call `play_from` over and over: a kept handle or an earlier refusal makes it return at once,
 * until `stop` or `allow_retry` clears them.
 */
#include "movie/soundtrack.h"

#include "base/log.h"
#include "movie/soundtrack_decoding.h"

namespace tova {
namespace {

constexpr std::string_view kLogTarget = "qel_vm::msprite::audio";

}  // namespace

MovieSoundtrack::MovieSoundtrack(const SharedByteSource& file, i32 raw_volume, HoldBudget& budget,
                                 std::string_view shown_file)
    : volume_(raw_volume) {
  if (auto decoded = decode_movie_soundtrack(file, budget)) {
    sound_ = std::move(*decoded);
    if (sound_) decoded_bytes_ = sound_->frame_count() * sizeof(StereoFrame);
  } else {
    TOVA_WARN(kLogTarget, "the soundtrack of {} could not be decoded: {}", shown_file,
              decoded.error().with_causes());
  }
}

void MovieSoundtrack::play_from(AudioBackend& audio, u32 clock_ms) {
  if (!sound_ || playing_ || refused_ || !audio.enabled()) return;
  // Cross-multiplied to avoid rounding: at 44100 Hz, 88200 frames end at 2000 ms, and a clock of
  // exactly 2000 starts nothing.
  if (u64{clock_ms} * sound_->sample_rate >= sound_->frame_count() * 1000) return;
  if (auto started = audio.play_movie_audio(*sound_, clock_ms / 1000.0, raw_to_db(volume_))) {
    playing_ = std::move(*started);
  } else {
    TOVA_WARN(kLogTarget, "movie soundtrack could not start: {}", started.error());
    refused_ = true;
  }
}

void MovieSoundtrack::stop() {
  // Emptying the handle is what lets the next `play_from` start the sound again, as a loop needs.
  if (const SoundHandle sound = std::exchange(playing_, nullptr)) sound->stop_now = true;
}

void MovieSoundtrack::set_volume(i32 raw) {
  volume_ = raw;
  if (playing_) playing_->volume_db = raw_to_db(raw);
}

i32 movie_sprite_volume(const AudioBackend& audio, i32 raw) {
  return static_cast<i32>(i64{audio.primary_volume()} * raw / kFullRaw);
}

i32 movie_group_volume(const AudioBackend& audio, u32 volume_type) {
  const i32 movie = audio.group_volume(sound_group::kMovie);
  const i32 music = audio.group_volume(sound_group::kBgm);
  // The mask keeps the index in range, so type 5 reads as 1. Type 3 with music 80 and movie 50
  // gives 30, and never less than 0.
  const i32 by_type[] = {music, movie, movie * music / kFullRaw, std::max(music - movie, 0)};
  return movie_sprite_volume(audio, by_type[volume_type & 3]);
}

}  // namespace tova
