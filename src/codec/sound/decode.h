// Decodes a whole sound file to stereo frames, at most `kMaxSoundFrames` of them, held against the
// budget's bound of decoded sounds as they grow: a sound past either is refused as it reaches it.
#pragma once

#include "base/result.h"
#include "codec/sound/decoded_sound.h"

namespace tova {

// WAV, Ogg Vorbis, FLAC or MPEG audio, mono or stereo.
Result<DecodedSound> decode_audio(ByteSpan bytes, HoldBudget& budget);

// For bytes that are known to be MPEG audio, though they need not begin with a frame.
Result<DecodedSound> decode_mpeg_audio(ByteSpan bytes, HoldBudget& budget);

// WMA when the bytes begin like an ASF file, else `decode_audio`.
Result<DecodedSound> decode_wma_source(ByteSpan bytes, HoldBudget& budget);

}  // namespace tova
