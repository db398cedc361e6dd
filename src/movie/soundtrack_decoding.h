// Decodes the whole sound of a movie file, placed so that its frame 0 goes with the first picture.
// Any fault in it costs the whole soundtrack.
#pragma once

#include <optional>

#include "base/result.h"
#include "codec/sound/decoded_sound.h"

namespace tova {

// Nothing for a movie that has no sound.
using DecodedSoundtrack = Result<std::optional<DecodedSound>>;

DecodedSoundtrack decode_movie_soundtrack(ByteSpan file);

DecodedSoundtrack decode_asf_soundtrack(ByteSpan file);
DecodedSoundtrack decode_mpeg_soundtrack(ByteSpan program_stream);

}  // namespace tova
