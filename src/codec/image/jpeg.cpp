/*
 * Decodes JPEG files to RGBA through libjpeg, in two steps with a size check between them, so that
 * no pixels are allocated for a size out of range. The library's callbacks find their reader
 * through `client_data`, leave a message in it and jump back into whichever step is running, which
 * then returns false. The caller turns that message into the error.
 */
#include <csetjmp>
#include <cstdio>

#include "codec/image/image_formats.h"
#include "codec/image/image_libraries.h"

namespace tova {
namespace {

// Each scan of a progressive file is a pass over the whole picture; encoders write about ten.
constexpr int kMaxScans = 100;

// libjpeg reports errors by longjmp, so the functions that can be jumped into hold nothing that
// needs destroying.
class JpegReader {
 public:
  JpegReader() {
    jpeg_.err = jpeg_std_error(&errors_);
    jpeg_.client_data = this;
    errors_.error_exit = on_error;
    errors_.emit_message = on_warning;
    progress_.progress_monitor = on_progress;
  }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;
  ~JpegReader() { jpeg_destroy_decompress(&jpeg_); }

  bool read_header(ByteSpan bytes) {
    // Each step sets its own jump target, as jumping into a function that has returned is
    // undefined.
    if (setjmp(escape_) != 0) return false;
    jpeg_create_decompress(&jpeg_);
    // Creating the decompressor clears the struct except for `err` and `client_data`, so the
    // progress hook can only be set after it.
    jpeg_.progress = &progress_;
    // The library reads from `bytes` in place, so they must stay valid until `read_pixels` is
    // done.
    jpeg_mem_src(&jpeg_, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&jpeg_, TRUE);
    return true;
  }

  bool read_pixels(u8* rgba) {
    if (setjmp(escape_) != 0) return false;
    // Reading the header sets a default output colour space, so this has to follow it. The format
    // has four bytes a pixel, with alpha 0xFF.
    jpeg_.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&jpeg_);
    while (jpeg_.output_scanline < height()) {
      JSAMPROW row = rgba + size_t{jpeg_.output_scanline} * width() * kBytesPerPixel;
      jpeg_read_scanlines(&jpeg_, &row, 1);
    }
    return true;
  }

  u32 width() const { return jpeg_.image_width; }
  u32 height() const { return jpeg_.image_height; }
  tl::unexpected<Error> failure() const { return fail("JPEG is damaged: {}", &message_[0]); }

 private:
  static JpegReader& of(j_common_ptr jpeg) { return *static_cast<JpegReader*>(jpeg->client_data); }

  static void on_error(j_common_ptr jpeg) {
    jpeg->err->format_message(jpeg, of(jpeg).message_);
    std::longjmp(of(jpeg).escape_, 1);
  }

  // The library only warns when the data ends early, and paints the rest grey.
  static void on_warning(j_common_ptr jpeg, int /*level*/) {
    const int code = jpeg->err->msg_code;
    // These two warnings mean missing data and become errors; the others are dropped and decoding
    // goes on.
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) on_error(jpeg);
  }

  static void on_progress(j_common_ptr jpeg) {
    JpegReader& reader = of(jpeg);
    // The library calls this as it works through the scans, so scan 101 stops the decoding before
    // the rest costs any time.
    if (reader.jpeg_.input_scan_number <= kMaxScans) return;
    std::snprintf(reader.message_, sizeof reader.message_, "more than %d scans", kMaxScans);
    std::longjmp(reader.escape_, 1);
  }

  // Zeroed so that the destructor finds nothing to free if creation never took place.
  jpeg_decompress_struct jpeg_{};
  jpeg_error_mgr errors_{};
  jpeg_progress_mgr progress_{};
  std::jmp_buf escape_{};
  char message_[JMSG_LENGTH_MAX]{};
};

}  // namespace

Result<RgbaImage> decode_jpeg(ByteSpan bytes) {
  // This must come before the reader, whose constructor already calls into the library.
  TOVA_TRY(load_jpeg());
  JpegReader reader;
  if (!reader.read_header(bytes)) return reader.failure();
  TOVA_TRY(check_image_size("JPEG", reader.width(), reader.height()));
  RgbaImage image = *RgbaImage::transparent(reader.width(), reader.height());
  if (!reader.read_pixels(image.pixels.edit().data())) return reader.failure();
  return image;
}

}  // namespace tova
