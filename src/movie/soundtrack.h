// A movie's sound, which follows its pictures: it starts at the movie's clock, starts again at each
// loop, and is otherwise left to run.
#pragma once

#include "audio/audio_backend.h"
#include "base/byte_source.h"

namespace tova {

class MovieSoundtrack {
 public:
  // A file whose sound cannot be decoded, or whose sound the budget refuses, gives a warning that
  // names it `shown_file`, and a silent soundtrack.
  MovieSoundtrack(const SharedByteSource& file, i32 raw_volume, HoldBudget& budget,
                  std::string_view shown_file);
  // The sound of another movie of the same file, shared.
  MovieSoundtrack(const MovieSoundtrack& same_file, i32 raw_volume)
      : sound_(same_file.sound_), volume_(raw_volume) {}
  MovieSoundtrack(const MovieSoundtrack&) = delete;
  MovieSoundtrack& operator=(const MovieSoundtrack&) = delete;
  ~MovieSoundtrack() { stop(); }

  // Starts the sound, unless it has been started since the last `stop`.
  void play_from(AudioBackend& audio, u32 clock_ms);
  void stop();

  // A sound that the mixer refused is not offered again until this is called.
  void allow_retry() { refused_ = false; }

  void set_volume(i32 raw);

  // What opening it decoded: nothing for one shared with another movie.
  u64 decoded_bytes() const { return decoded_bytes_; }

 private:
  std::optional<DecodedSound> sound_;
  SoundHandle playing_;  // kept after the sound's end, so that it does not start again
  u64 decoded_bytes_ = 0;
  i32 volume_;
  bool refused_ = false;
};

// The raw volume of a sprite's movie at `raw` of full.
i32 movie_sprite_volume(const AudioBackend& audio, i32 raw);

// The raw volume of a full-screen movie. The type chooses between the movie and the music volume.
i32 movie_group_volume(const AudioBackend& audio, u32 volume_type);

}  // namespace tova
