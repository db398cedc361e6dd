// Plays the first WMA stream of an ASF file: each pull decodes one more run of samples.
#pragma once

#include <memory>
#include <optional>

#include "codec/asf/asf_stream_reader.h"
#include "codec/wma/wma_decoder.h"

namespace tova {

struct AsfAudioChunk {
  WmaPcmBlock audio;
  u32 object_pts_ms = 0;  // of the media object that completed the chunk
};

class AsfAudioPlayer {
 public:
  AsfAudioPlayer(AsfStreamReader objects, const AsfAudioStream& stream,
                 std::unique_ptr<WmaDecoder> decoder);

  // Nothing at the end, and ever after. After an error the next call goes on with the next object.
  WmvResult<std::optional<AsfAudioChunk>> next_samples();

  u32 sample_rate() const { return decoder_->sample_rate(); }
  u16 channels() const { return decoder_->channels(); }

 private:
  WmvError with_context(WmvError error, const MediaObject& object) const;

  AsfStreamReader objects_;
  std::unique_ptr<WmaDecoder> decoder_;
  u16 format_tag_;
  u16 block_align_;
  u32 last_pts_ms_ = 0;
};

// The stream that `open_asf_audio` plays, or null.
const AsfAudioStream* find_wma_stream(const AsfHeader& header);

// Reads nothing past `end`.
WmvResult<AsfAudioPlayer> open_asf_audio(SharedByteSource file,
                                         std::optional<u64> end = std::nullopt);
// `file` is borrowed, and must outlive the player.
WmvResult<AsfAudioPlayer> open_asf_audio(ByteSpan file);
void open_asf_audio(Bytes&&) = delete;

}  // namespace tova
