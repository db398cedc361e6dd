/*
 * Chooses a decoder by the first bytes of a sound, after stepping over an ID3 tag, and turns the
 * blocks that it decodes into stereo frames. Both forms of append_chunk() pull a block through
 * next_stereo_samples(), which refuses more than two channels, and differ in where the frames go.
 * An empty block marks the end all the way up.
 */
#include "codec/sound/sound_reader.h"

#include <algorithm>

namespace tova {
namespace {

// A frame starts with eleven set bits: FF FB passes, as FB & E0 is E0.
bool begins_with_frame_sync(ByteSpan bytes) {
  return bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}

// The tag's size has seven bits to a byte and leaves out the ten-byte header. Size bytes 00 00 02
// 01 give 2 * 128 + 1 = 257, so the audio starts at 267. A size past the end leaves nothing.
ByteSpan without_id3_tag(ByteSpan bytes) {
  constexpr size_t kHeaderBytes = 10;
  if (bytes.size() < kHeaderBytes || !as_chars(bytes).starts_with("ID3")) return bytes;
  size_t size = 0;
  for (const u8 digit : bytes.subspan(6, 4)) size = size << 7 | (digit & 0x7F);
  return bytes.subspan(std::min(kHeaderBytes + size, bytes.size()));
}

}  // namespace

Result<std::unique_ptr<SoundReader>> open_sound_reader(ByteSpan bytes) {
  const ByteSpan audio = without_id3_tag(bytes);
  for (const std::string_view magic : {"RIFF", "OggS", "fLaC"}) {
    if (as_chars(audio).starts_with(magic)) return open_sndfile_reader(audio);
  }
  // A removed tag is reason enough to try MPEG audio, even where junk comes before the first
  // frame.
  if (audio.size() != bytes.size() || begins_with_frame_sync(audio)) {
    return open_mpeg_audio_reader(audio);
  }
  return fail("unsupported audio format");
}

Result<std::span<const float>> SoundReader::next_stereo_samples() {
  const std::span<const float> samples = TOVA_TRY(next_samples());
  if (!samples.empty() && info_.channels > 2) {
    return fail("unsupported audio channel configuration");
  }
  return samples;
}

Result<bool> SoundReader::append_chunk(StereoFrames& frames) {
  const std::span<const float> samples = TOVA_TRY(next_stereo_samples());
  collect_stream_samples(samples, info_.channels, frames);
  return !samples.empty();
}

Result<bool> SoundReader::append_chunk(GrowingSound& sound) {
  const std::span<const float> samples = TOVA_TRY(next_stereo_samples());
  TOVA_TRY(sound.append(samples, info_.channels));
  return !samples.empty();
}

void collect_stream_samples(std::span<const float> samples, size_t channels, StereoFrames& frames) {
  channels = std::max<size_t>(channels, 1);
  // A frame cut short at the end of a block has lost its other channels: it is left out.
  const size_t count = samples.size() / channels;
  const size_t first = frames.size();
  frames.resize(first + count);
  // Mono reads the same sample for both sides.
  const size_t second = channels > 1 ? 1 : 0;
  for (size_t i = 0; i < count; ++i) {
    frames[first + i] = {samples[i * channels], samples[i * channels + second]};
  }
}

}  // namespace tova
