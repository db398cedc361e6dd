#include "codec/sound/decode.h"

#include <algorithm>

#include "codec/asf/asf_audio_player.h"
#include "codec/sound/sound_reader.h"

namespace tova {
namespace {

Result<DecodedSound> read_whole(SoundReader& reader, size_t file_size, HoldBudget& budget) {
  // A file that claims to be longer than any sound may be is refused before it is decoded.
  if (const auto claimed = reader.info().frame_count; claimed && *claimed > kMaxSoundFrames) {
    return tl::unexpected(sound_too_long(*claimed));
  }
  // The file's own count spares the growing, as far as a file of its size could bear it out.
  constexpr u64 kMostFramesPerByte = 64;
  GrowingSound sound(budget);
  TOVA_TRY(sound.reserve(
      std::min(reader.info().frame_count.value_or(0), u64{file_size} * kMostFramesPerByte)));
  while (TOVA_TRY(reader.append_chunk(sound))) {
  }
  if (sound.size() == 0) return fail("audio decode produced no samples");
  return std::move(sound).finish(reader.info().sample_rate);
}

}  // namespace

Result<DecodedSound> decode_audio(ByteSpan bytes, HoldBudget& budget) {
  const auto reader = TOVA_TRY(open_sound_reader(bytes));
  return read_whole(*reader, bytes.size(), budget);
}

Result<DecodedSound> decode_mpeg_audio(ByteSpan bytes, HoldBudget& budget) {
  const auto reader = TOVA_TRY(open_mpeg_audio_reader(bytes));
  return read_whole(*reader, bytes.size(), budget);
}

Result<DecodedSound> decode_wma_source(ByteSpan bytes, HoldBudget& budget) {
  if (!begins_like_asf(bytes)) return decode_audio(bytes, budget);
  auto player = open_asf_audio(bytes);
  if (!player) return fail("wma open failed: {}", player.error());

  GrowingSound sound(budget);
  while (true) {
    const auto chunk = player->next_samples();
    if (!chunk && chunk.error().kind != WmvError::Kind::EndOfStream) {
      return fail("wma decode failed: {}", chunk.error());
    }
    if (!chunk || !*chunk) break;
    TOVA_TRY(sound.append((*chunk)->audio.samples, player->channels()));
  }
  if (sound.size() == 0) return fail("wma decode produced no samples");
  return std::move(sound).finish(std::max(player->sample_rate(), 1U));
}

}  // namespace tova
