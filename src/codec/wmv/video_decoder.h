// The video decoders of the WMV family, fed one ASF media object at a time. Frames come out in the
// order in which they are shown. An error costs its picture; the decoder stays usable.
#pragma once

#include <memory>
#include <optional>

#include "codec/wmv/yuv_frame.h"
#include "codec/wmv_error.h"

namespace tova {

struct VideoFrame {
  YuvFrame frame;
  u32 pts_ms = 0;
  bool key_frame = false;
};

class VideoDecoder {
 public:
  virtual ~VideoDecoder() = default;

  // A stream that may hold B pictures gives each frame one object late.
  virtual WmvResult<std::optional<VideoFrame>> decode_video(ByteSpan data, bool key,
                                                            u32 pts_ms) = 0;

  // The frame still held back at the end of the stream.
  virtual std::optional<VideoFrame> flush() { return std::nullopt; }
};

using OpenedVideoDecoder = WmvResult<std::unique_ptr<VideoDecoder>>;

OpenedVideoDecoder open_wmv2(u32 width, u32 height, ByteSpan extradata);

// VC-1, Simple and Main profile.
OpenedVideoDecoder open_wmv3(u32 width, u32 height, ByteSpan extradata);

// VC-1, Advanced profile, progressive. A side of 0 is taken from the sequence header.
OpenedVideoDecoder open_wvc1(u32 width, u32 height, ByteSpan extradata);

namespace wmv {

inline constexpr u32 kMaxPictureSide = 8192;

// Keeps a false header from claiming gigabytes.
inline WmvResult<> check_picture_size(std::string_view codec, u32 width, u32 height) {
  if (width != 0 && height != 0 && width <= kMaxPictureSide && height <= kMaxPictureSide) return {};
  return invalid_data("{} picture size {}x{} is outside 1x1 to {}x{}", codec, width, height,
                      kMaxPictureSide, kMaxPictureSide);
}

}  // namespace wmv
}  // namespace tova
