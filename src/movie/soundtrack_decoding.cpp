#include "movie/soundtrack_decoding.h"

#include "codec/mpeg/start_code.h"
#include "codec/sound/sound_reader.h"

namespace tova {

DecodedSoundtrack decode_movie_soundtrack(ByteSpan file) {
  if (begins_like_asf(file)) return decode_asf_soundtrack(file);
  if (mpeg::begins_with_code(file, mpeg::kPackCode)) return decode_mpeg_soundtrack(file);
  if (mpeg::begins_with_code(file, mpeg::kSequenceCode)) return std::nullopt;
  return fail("unsupported movie audio container");
}

}  // namespace tova
