/*
 * Chooses the soundtrack decoder by the file's first bytes; a container it does not know is an
 * error.
 */
#include "movie/soundtrack_decoding.h"

#include "codec/mpeg/start_code.h"
#include "codec/sound/sound_reader.h"

namespace tova {

DecodedSoundtrack decode_movie_soundtrack(const SharedByteSource& file, HoldBudget& budget) {
  constexpr size_t kSniffedBytes = 16;
  Bytes buffer;
  const ByteSpan head = TOVA_TRY(file->read(0, kSniffedBytes, buffer));
  if (begins_like_asf(head)) return decode_asf_soundtrack(file, budget);
  if (mpeg::begins_with_code(head, mpeg::kPackCode)) return decode_mpeg_soundtrack(*file, budget);
  // A bare video stream has no sound to decode, so it counts as silent and brings no warning.
  if (mpeg::begins_with_code(head, mpeg::kSequenceCode)) return std::nullopt;
  return fail("unsupported movie audio container");
}

}  // namespace tova
