/*
 * Encodes an RGBA picture as a PNG in memory with libpng's simplified writer, preferring speed to
 * a small file.
 */
#include "codec/image/png_encoder.h"

#include "codec/image/image_formats.h"
#include "codec/image/image_libraries.h"

namespace tova {

Result<Bytes> encode_png(const RgbaImage& image) {
  TOVA_TRY(check_image_size("PNG", image.width, image.height));
  TOVA_TRY(load_png());
  png_image png{.version = PNG_IMAGE_VERSION,
                .width = image.width,
                .height = image.height,
                .format = PNG_FORMAT_RGBA,
                .flags = PNG_IMAGE_FLAG_FAST};
  // This is an upper bound for the file, so one write is enough; the call then sets `size` to the
  // bytes used.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  Bytes file(size);
  if (png_image_write_to_memory(&png, file.data(), &size, 0, image.pixels.data(), 0, nullptr) ==
      0) {
    return fail("cannot encode PNG: {}", &png.message[0]);
  }
  file.resize(size);
  return file;
}

}  // namespace tova
