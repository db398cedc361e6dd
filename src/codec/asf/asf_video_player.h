// Plays the first WMV stream of an ASF file: each pull decodes one more picture. There is no
// seeking; a movie that starts over opens a new player.
#pragma once

#include <memory>
#include <optional>

#include "codec/asf/asf_stream_reader.h"
#include "codec/wmv/video_decoder.h"

namespace tova {

using AsfVideoFrame = VideoFrame;

class AsfVideoPlayer {
 public:
  AsfVideoPlayer(SharedByteSource file, const AsfHeader& header, const AsfVideoStream& stream,
                 std::unique_ptr<VideoDecoder> decoder);

  // Nothing at the end, and ever after. After an error the next call goes on with the next object.
  WmvResult<std::optional<AsfVideoFrame>> next_frame();

  // As the file's header gives them. A frame carries its own size.
  u32 width() const { return width_; }
  u32 height() const { return height_; }
  std::optional<u64> duration_ms() const { return duration_ms_; }

  // What the player keeps of the file in memory now; its decoder's pictures are not counted.
  u64 held_bytes() const { return objects_.held_bytes(); }

 private:
  AsfStreamReader objects_;
  std::unique_ptr<VideoDecoder> decoder_;
  u32 width_;
  u32 height_;
  std::optional<u64> duration_ms_;
};

WmvResult<AsfVideoPlayer> open_asf_video(SharedByteSource file);
// `file` is borrowed, and must outlive the player.
WmvResult<AsfVideoPlayer> open_asf_video(ByteSpan file);
void open_asf_video(Bytes&&) = delete;

}  // namespace tova
