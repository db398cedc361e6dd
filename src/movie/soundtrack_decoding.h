// Decodes the whole sound of a movie file, placed so that its frame 0 goes with the first picture.
// Any fault in it costs the whole soundtrack. The file is read a piece at a time; the sound is held
// against the budget's bound of decoded sounds as it grows.
#pragma once

#include <optional>

#include "base/byte_source.h"
#include "base/hold_budget.h"
#include "base/result.h"
#include "codec/sound/decoded_sound.h"

namespace tova {

// Nothing for a movie that has no sound.
using DecodedSoundtrack = Result<std::optional<DecodedSound>>;

DecodedSoundtrack decode_movie_soundtrack(const SharedByteSource& file, HoldBudget& budget);
inline DecodedSoundtrack decode_movie_soundtrack(ByteSpan file, HoldBudget& budget) {
  return decode_movie_soundtrack(source_over(file), budget);
}

DecodedSoundtrack decode_asf_soundtrack(const SharedByteSource& file, HoldBudget& budget);
DecodedSoundtrack decode_mpeg_soundtrack(const ByteSource& program_stream, HoldBudget& budget);

}  // namespace tova
