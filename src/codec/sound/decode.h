// Decodes a whole sound file to stereo frames, at most `kMaxSoundFrames` of them.
#pragma once

#include "base/result.h"
#include "codec/sound/decoded_sound.h"

namespace tova {

// WAV, Ogg Vorbis, FLAC or MPEG audio, mono or stereo.
Result<DecodedSound> decode_audio(ByteSpan bytes);

// For bytes that are known to be MPEG audio, though they need not begin with a frame.
Result<DecodedSound> decode_mpeg_audio(ByteSpan bytes);

// WMA when the bytes begin like an ASF file, else `decode_audio`.
Result<DecodedSound> decode_wma_source(ByteSpan bytes);

}  // namespace tova
