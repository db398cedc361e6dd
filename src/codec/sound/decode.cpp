#include "codec/sound/decode.h"

#include <algorithm>

#include "codec/asf/asf_audio_player.h"
#include "codec/sound/sound_reader.h"

namespace tova {
namespace {

Result<DecodedSound> read_whole(SoundReader& reader, size_t file_size) {
  // The file's own count spares the growing, as far as a file of its size could bear it out.
  constexpr u64 kMostFramesPerByte = 64;
  StereoFrames frames;
  frames.reserve(std::min(
      {reader.info().frame_count.value_or(0), file_size * kMostFramesPerByte, kMaxSoundFrames}));
  while (TOVA_TRY(reader.append_chunk(frames))) {
    if (frames.size() > kMaxSoundFrames) return fail("decoded audio allocation overflow");
  }
  if (frames.empty()) return fail("audio decode produced no samples");
  // A file that claimed more than it held would keep the unused room for as long as it plays.
  if (frames.capacity() / 2 > frames.size()) frames.shrink_to_fit();
  return DecodedSound(std::move(frames), reader.info().sample_rate);
}

}  // namespace

Result<DecodedSound> decode_audio(ByteSpan bytes) {
  const auto reader = TOVA_TRY(open_sound_reader(bytes));
  return read_whole(*reader, bytes.size());
}

Result<DecodedSound> decode_mpeg_audio(ByteSpan bytes) {
  const auto reader = TOVA_TRY(open_mpeg_audio_reader(bytes));
  return read_whole(*reader, bytes.size());
}

Result<DecodedSound> decode_wma_source(ByteSpan bytes) {
  if (!begins_like_asf(bytes)) return decode_audio(bytes);
  auto player = open_asf_audio(bytes);
  if (!player) return fail("wma open failed: {}", player.error());

  StereoFrames frames;
  while (true) {
    const auto chunk = player->next_samples();
    if (!chunk && chunk.error().kind != WmvError::Kind::EndOfStream) {
      return fail("wma decode failed: {}", chunk.error());
    }
    if (!chunk || !*chunk) break;
    collect_stream_samples((*chunk)->audio.samples, player->channels(), frames);
    if (frames.size() > kMaxSoundFrames) return fail("decoded audio allocation overflow");
  }
  if (frames.empty()) return fail("wma decode produced no samples");
  return DecodedSound(std::move(frames), std::max(player->sample_rate(), 1U));
}

}  // namespace tova
