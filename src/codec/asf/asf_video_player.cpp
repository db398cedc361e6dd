/*
 * Finds the first video stream whose FourCC is in a table of formats, opens its decoder, and turns
 * the stream's media objects into pictures on demand. A player owns both the object reader and the
 * decoder: `next_frame` feeds one to the other until a picture comes out, and asks the decoder for
 * what it still holds once the objects run out.
 */
#include "codec/asf/asf_video_player.h"

#include "base/byte_io.h"

namespace tova {
namespace {

// Its picture header and macroblock layer are not WMV2's: read as such, it is noise.
OpenedVideoDecoder refuse_wmv1(u32, u32, ByteSpan) {
  return unsupported("WMV1 video is not supported by the native decoder");
}

struct VideoFormat {
  std::string_view fourcc;
  OpenedVideoDecoder (*open)(u32 width, u32 height, ByteSpan extradata);
};

constexpr VideoFormat kFormats[] = {
    {"WMV1", refuse_wmv1},
    {"WMV2", open_wmv2},
    {"WMV3", open_wmv3},
    {"WVC1", open_wvc1},
};

}  // namespace

AsfVideoPlayer::AsfVideoPlayer(SharedByteSource file, const AsfHeader& header,
                               const AsfVideoStream& stream, std::unique_ptr<VideoDecoder> decoder)
    : objects_(std::move(file), header, stream.stream_number),
      decoder_(std::move(decoder)),
      width_(stream.width),
      height_(stream.height),
      duration_ms_(header.duration_ms) {}

WmvResult<std::optional<AsfVideoFrame>> AsfVideoPlayer::next_frame() {
  // An object may give no picture, so the loop goes on to the next. On a decoding error the object
  // is already taken from the reader, which is why a later call does not meet it again.
  while (const auto object = TOVA_TRY(objects_.next_object())) {
    auto frame = TOVA_TRY(decoder_->decode_video(object->data, object->key_frame, object->pts_ms));
    if (frame) return frame;
  }
  return decoder_->flush();
}

WmvResult<AsfVideoPlayer> open_asf_video(ByteSpan file) {
  return open_asf_video(source_over(file));
}

WmvResult<AsfVideoPlayer> open_asf_video(SharedByteSource file) {
  const AsfHeader header = TOVA_TRY(parse_asf_header(*file));
  for (const AsfVideoStream& stream : header.video_streams) {
    for (const VideoFormat& format : kFormats) {
      if (stream.fourcc != load_le<u32>(as_byte_span(format.fourcc).data())) continue;
      // A decoder that fails to open ends the search with its error; later streams are not tried.
      // A WMV1 stream ahead of a WMV2 one therefore refuses the file.
      auto decoder = TOVA_TRY(format.open(stream.width, stream.height, stream.extradata));
      return AsfVideoPlayer(std::move(file), header, stream, std::move(decoder));
    }
  }
  return unsupported("No supported WMV1/WMV2/WMV3/WVC1 video stream found");
}

}  // namespace tova
