#include <algorithm>

#include "base/byte_io.h"
#include "codec/image/image_formats.h"
#include "codec/image/image_libraries.h"

namespace tova {
namespace {

// libpng reports errors by longjmp, so the two functions that can be jumped into hold nothing that
// needs destroying. Its simplified reader would spare us that, but applies gamma to the pixels.
class PngReader {
 public:
  explicit PngReader(ByteSpan bytes) : input_(bytes) {}
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }

  bool read_header() {
    if (info_ == nullptr) return false;
    if (setjmp(png_jmpbuf(png_)) != 0) return false;
    png_set_read_fn(png_, this, supply);
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);  // all but the pixels'
    // Each chunk's CRC already guards the compressed pixels; checking the inflated ones again
    // took a tenth of the decoding.
    png_set_option(png_, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png_, info_);
    return true;
  }

  bool read_pixels(u8* rgba) {
    if (setjmp(png_jmpbuf(png_)) != 0) return false;
    png_set_expand(png_);
    png_set_strip_16(png_);
    png_set_gray_to_rgb(png_);
    png_set_add_alpha(png_, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    for (int pass = 0; pass < passes; ++pass) {
      for (size_t y = 0; y < height(); ++y) {
        png_read_row(png_, rgba + y * width() * kBytesPerPixel, nullptr);
      }
    }
    return true;
  }

  u32 width() const { return png_get_image_width(png_, info_); }
  u32 height() const { return png_get_image_height(png_, info_); }
  tl::unexpected<Error> failure() const { return fail("PNG is damaged: {}", message_); }

 private:
  static void supply(png_structp png, png_bytep out, size_t length) {
    ByteReader& input = static_cast<PngReader*>(png_get_io_ptr(png))->input_;
    if (length > input.remaining()) png_error(png, "the file is truncated");
    std::ranges::copy(input.take(length), out);
  }

  static void on_error(png_structp png, png_const_charp message) {
    static_cast<PngReader*>(png_get_error_ptr(png))->message_ = message;
    png_longjmp(png, 1);
  }

  static void ignore_warning(png_structp, png_const_charp) {}

  ByteReader input_;
  std::string message_ = "out of memory";
  png_structp png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, on_error, ignore_warning);
  png_infop info_ = png_create_info_struct(png_);
};

}  // namespace

Result<RgbaImage> decode_png(ByteSpan bytes) {
  TOVA_TRY(load_png());
  PngReader reader(bytes);
  if (!reader.read_header()) return reader.failure();
  TOVA_TRY(check_image_size("PNG", reader.width(), reader.height()));
  RgbaImage image = *RgbaImage::transparent(reader.width(), reader.height());
  if (!reader.read_pixels(image.pixels.edit().data())) return reader.failure();
  return image;
}

}  // namespace tova
