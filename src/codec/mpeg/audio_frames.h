// MPEG audio, layers I to III, one frame at a time, so that a movie can place each by its time
// stamp. The samples come from libmpg123.
#pragma once

#include <memory>

#include "base/result.h"
#include "base/types.h"

struct mpg123_handle_struct;

namespace tova {

struct Mpg123Functions;

struct MpegAudioHeader {
  int layer = 0;  // 1 to 3
  u32 sample_rate = 0;
  u32 channels = 0;
  size_t frame_length = 0;  // in bytes, the header included
  u32 samples_per_frame = 0;
};

Result<MpegAudioHeader> parse_mpeg_audio_header(ByteSpan bytes);

class MpegAudioDecoder {
 public:
  static Result<MpegAudioDecoder> open();

  // The interleaved samples of one whole frame, valid until the next call.
  Result<std::span<const float>> decode(ByteSpan frame);

 private:
  explicit MpegAudioDecoder(const Mpg123Functions& mpg);

  const Mpg123Functions* mpg_;
  std::unique_ptr<mpg123_handle_struct, void (*)(mpg123_handle_struct*)> handle_;
};

}  // namespace tova
