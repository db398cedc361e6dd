/*
 * Decodes a shared sound block by block, counting frames to tell its proper end from an early one,
 * and rewinds by opening a new reader.
 */
#include "codec/sound/stream_decoder.h"

namespace tova {

Result<StreamDecoder> open_stream_source(StreamSource source) {
  auto reader = TOVA_TRY(open_sound_reader(*source.bytes));
  // The reader borrows the bytes, which the source stored beside it keeps alive.
  return StreamDecoder(std::move(source), std::move(reader));
}

Result<StereoFrames> StreamDecoder::stream_decode_chunk() {
  StereoFrames chunk;
  if (position_ >= source_.frame_count) return chunk;
  if (!TOVA_TRY(reader_->append_chunk(chunk))) return fail("unexpected end of audio data");
  position_ += chunk.size();
  return chunk;
}

Result<u64> StreamDecoder::stream_seek(u64 /*frame*/) {
  reader_ = TOVA_TRY(open_sound_reader(*source_.bytes));
  return position_ = 0;
}

}  // namespace tova
