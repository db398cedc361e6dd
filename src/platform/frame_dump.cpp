/*
 * Encodes a picture in memory and hands the finished bytes to `replace_file` in one piece.
 */
#include "platform/frame_dump.h"

#include "codec/image/png_encoder.h"

namespace tova {

Result<> write_frame_dump_png(const Path& path, const RgbaImage& image) {
  // A failed encoding returns here, before the file at `path` is touched.
  const Bytes file = TOVA_TRY(encode_png(image));
  return replace_file(path, file);
}

Result<> write_frame_dump_ppm(const Path& path, const RgbaImage& image) {
  std::string file = fmt::format("P6\n{} {}\n255\n", image.width, image.height);
  const std::string_view pixels = as_chars(image.pixels.view());
  for (size_t at = 0; at < pixels.size(); at += kBytesPerPixel) file += pixels.substr(at, 3);
  return replace_file(path, as_byte_span(file));
}

}  // namespace tova
