/*
 * Opens a movie by its first bytes and turns decoded pictures into RGBA. MPEG and ASF files each
 * get their own source, and other bytes are refused before either is made. Pictures of both
 * decoders later pass through the same colour conversion in `to_rgba`.
 */
#include "movie/frame_source.h"

#include "codec/mpeg/start_code.h"
#include "codec/sound/sound_reader.h"
#include "codec/ycbcr.h"

namespace tova {
namespace {

constexpr size_t kSniffedBytes = 16;

// One chroma stride, that of cb, serves both chroma planes, so cr must be laid out alike.
void to_rgba(const YuvFrame& frame, std::span<u8> pixels) {
  ycbcr_to_rgba({.y = frame.y().at(0, 0),
                 .cb = frame.cb().at(0, 0),
                 .cr = frame.cr().at(0, 0),
                 .luma_stride = static_cast<size_t>(frame.y().stride()),
                 .chroma_stride = static_cast<size_t>(frame.cb().stride()),
                 .width = frame.width,
                 .height = frame.height},
                pixels);
}

void convert(const auto& picture, RgbaImage& image) {
  // Width and height come first, as the size asked of `overwrite` is worked out from the image
  // itself.
  image.width = picture.width;
  image.height = picture.height;
  to_rgba(picture, image.pixels.overwrite(image.stride() * image.height));
}

}  // namespace

void convert_frame(const MovieFrame& frame, RgbaImage& image) {
  if (const auto* mpeg = std::get_if<SharedMpeg2Frame>(&frame.picture))
    return convert(**mpeg, image);
  convert(std::get<YuvFrame>(frame.picture), image);
}

std::string shown_file(const ByteSource& file, std::string_view name) {
  return file.path() ? path_to_utf8(*file.path()) : std::string(name);
}

Result<std::unique_ptr<FrameSource>> open_frame_source(MovieFile file, std::string name) {
  Bytes head;
  const ByteSpan bytes = TOVA_TRY(file->read(0, kSniffedBytes, head));
  if (mpeg::begins_with_code(bytes, mpeg::kPackCode) ||
      mpeg::begins_with_code(bytes, mpeg::kSequenceCode)) {
    return new_mpeg_movie(std::move(file), std::move(name));
  }
  // The length is tested before `substr`, which throws when its start lies past the end.
  if (bytes.size() >= 8 && !begins_like_asf(bytes) && as_chars(bytes).substr(4, 4) == "ftyp") {
    return fail("mp4 playback is not supported by the verified QEL profiles");
  }
  // Read as ASF, any other bytes would give a header of whatever size they happen to spell.
  if (!begins_like_asf(bytes)) return fail("not a movie: neither MPEG nor ASF");
  return new_asf_movie(std::move(file));
}

Result<std::unique_ptr<FrameSource>> open_frame_source(Bytes file) {
  return open_frame_source(source_of(std::move(file)));
}

}  // namespace tova
