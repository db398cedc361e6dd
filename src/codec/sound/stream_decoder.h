// Decodes a sound chunk by chunk from bytes that it shares. One thread at a time may use it.
#pragma once

#include "codec/sound/sound_reader.h"

namespace tova {

struct StreamSource {
  std::shared_ptr<const Bytes> bytes;
  u64 frame_count = 0;
  u32 sample_rate = 0;
};

class StreamDecoder {
 public:
  StreamDecoder(StreamSource source, std::unique_ptr<SoundReader> reader)
      : source_(std::move(source)), reader_(std::move(reader)) {}

  u32 stream_sample_rate() const { return source_.sample_rate; }
  u64 stream_num_frames() const { return source_.frame_count; }

  // Empty once the source's frame count is reached. Data that ends before that is an error.
  Result<StereoFrames> stream_decode_chunk();

  // Gives the frame reached, which is always 0: only decoding from the start is exact in every
  // format. The caller discards frames up to the one it wants.
  Result<u64> stream_seek(u64 frame);

 private:
  StreamSource source_;
  std::unique_ptr<SoundReader> reader_;
  u64 position_ = 0;
};

Result<StreamDecoder> open_stream_source(StreamSource source);

}  // namespace tova
