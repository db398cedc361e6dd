// One place for a sound in the back end: what is loaded there, how it is set, and what plays.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "audio/audio_handle.h"
#include "audio/native_sound.h"
#include "audio/streaming_sound.h"
#include "codec/sound/source_format.h"

namespace tova {

inline constexpr i32 kFullRaw = 10000;  // of a volume, and of a pan to either side

using SoundSource = std::variant<DecodedSound, StreamSource>;

// A sound in the mixer. It stops when this is dropped.
struct PlayingSound {
  PlayingSound() = default;
  PlayingSound(const PlayingSound&) = delete;
  PlayingSound& operator=(const PlayingSound&) = delete;
  ~PlayingSound() { link->stop_now = true; }

  bool has_ended() const { return link->stopped || control->state == SoundMode::Finished; }
  bool is_fading_out() const {
    const SoundMode mode = control->state;
    return mode == SoundMode::Pausing || mode == SoundMode::Stopping;
  }

  SoundHandle link = std::make_shared<SoundLink>();
  std::shared_ptr<SoundControl> control;
  std::shared_ptr<StreamBuffer> stream;  // only when the source is streamed
};

struct LoopFrames {
  bool operator==(const LoopFrames&) const = default;

  // The whole sound unless these are a proper range.
  LoopRegion region() const;

  i64 start = 0;
  i64 end = 0;
};

// What a duplicate takes over from its original.
struct SlotSettings {
  LoopFrames loop_frames;
  SourceFormat source_format;
  u32 loop_mode = 0;
  i32 channel_raw = kFullRaw;
  i32 native_initial_offset = 0;  // these three are in PCM bytes
  i32 native_loop_start = 0;
  i32 native_loop_end = 0;
  bool native_loop_set = false;
  bool paused = false;
  bool reserved = false;
  i32 native_status = sound_status::kIdle;
  u32 action_clock = 0;  // of the last play, stop or pause
  u32 action_fade_ms = 0;
  i32 pan = 0;
  i32 frequency = 0;  // 0 is the source's own
  float gain = 0;
  QelSoundGroup volume_group;
};

struct SoundSlot : SlotSettings {
  bool is_free() const { return !source && !reserved; }
  bool is_music() const { return volume_group == sound_group::kBgm; }
  // The groups that the older engine streamed.
  bool is_music_or_movie() const { return is_music() || volume_group == sound_group::kMovie; }
  bool is_playing() const { return playing && !playing->has_ended(); }
  // From the moment of the request, which the audio thread may not have taken yet.
  bool is_stopping() const {
    return is_playing() && playing->control->request == SoundRequest::Stop;
  }
  i32 current_native_status() const;

  // These need a source.
  u32 sample_rate() const;
  u64 frame_count() const;
  double playback_rate() const;

  // The frame at a script's PCM byte offset.
  Result<u32> frame_at(i32 byte_offset) const;

  void drop_source();

  std::optional<SoundSource> source;
  std::string name;
  std::unique_ptr<PlayingSound> playing;
  bool is_duplicate = false;
  u64 generation = 0;  // changes whenever the slot is emptied or filled
};

}  // namespace tova
