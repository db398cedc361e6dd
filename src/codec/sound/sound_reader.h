// One face for the libraries that decode WAV, Ogg Vorbis, FLAC and MPEG audio. A reader borrows its
// bytes.
#pragma once

#include <optional>

#include "base/result.h"
#include "codec/sound/decoded_sound.h"

namespace tova {

struct SoundInfo {
  u32 sample_rate = 0;
  u32 channels = 0;
  u16 bits_per_sample = 16;
  std::optional<u64> frame_count;  // as the file claims it
};

class SoundReader {
 public:
  virtual ~SoundReader() = default;

  const SoundInfo& info() const { return info_; }

  // Adds at least one frame, or answers false at the end.
  Result<bool> append_chunk(StereoFrames& frames);
  Result<bool> append_chunk(GrowingSound& sound);

 protected:
  SoundInfo info_;

 private:
  // Interleaved, valid until the next call, and empty at the end.
  virtual Result<std::span<const float>> next_samples() = 0;
  // The same, of one or two channels.
  Result<std::span<const float>> next_stereo_samples();
};

// Tells the format by the bytes.
Result<std::unique_ptr<SoundReader>> open_sound_reader(ByteSpan bytes);

Result<std::unique_ptr<SoundReader>> open_sndfile_reader(ByteSpan bytes);
// Layers I to III. It skips junk to find a frame, and so finds frames in junk: the caller must
// have a reason to take the bytes for MPEG audio.
Result<std::unique_ptr<SoundReader>> open_mpeg_audio_reader(ByteSpan bytes);

// Adds the whole frames of interleaved samples: their first two channels, or the only one on both
// sides.
void collect_stream_samples(std::span<const float> samples, size_t channels, StereoFrames& frames);

inline bool begins_like_asf(ByteSpan bytes) {
  return bytes.size() >= 16 && as_chars(bytes).starts_with("\x30\x26\xB2\x75");
}

}  // namespace tova
