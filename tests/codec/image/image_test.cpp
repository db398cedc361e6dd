// clang-format off
#include <cstdio>  // jpeglib.h needs it first
#include <jpeglib.h>
// clang-format on

#include "base/byte_io.h"
#include "codec/image/decode_image.h"
#include "codec/image/png_encoder.h"
#include "support/bytes.h"
#include "support/results.h"

namespace tova::test {
namespace {

using testing::HasSubstr;

// Red and green above two blues.
const Bytes kOpaque = from_hex("FF0000FF 00FF00FF 0000FFFF 0000FFFF");
// Half-transparent red and fully transparent green above the same two opaque blues.
const Bytes kTranslucent = from_hex("FF000080 00FF0000 0000FFFF 0000FFFF");

// The rows are given as they lie in the file: blue first, padded to four bytes, and bottom row
// first unless the height is negative. The pixel data starts at 14 + 40 = 54 bytes plus the
// palette.
Bytes bmp(i32 width, i32 height, u16 bits, std::string_view rows, std::string_view palette = "") {
  const Bytes colors = from_hex(palette);
  const auto color_bytes = static_cast<u32>(colors.size());
  ByteWriter file;
  file.append("BM").zeros(8).write<u32>(54 + color_bytes).write<u32>(40);
  file.write<i32>(width).write<i32>(height).write<u16>(1).write<u16>(bits).zeros(16);
  return file.write<u32>(color_bytes / 4).zeros(4).append(colors).append(from_hex(rows)).take();
}

// Type 2 is raw true colour and 10 its run-length form. Descriptor bit 0x20 puts the first row at
// the top.
Bytes tga(u8 type, u16 side, u8 bits, bool top_down, std::string_view data) {
  ByteWriter file;
  file.zeros(2).write<u8>(type).zeros(9).write<u16>(side).write<u16>(side).write<u8>(bits);
  return file.write<u8>(top_down ? 0x20 : 0).append(from_hex(data)).take();
}

Bytes flat_jpeg() {
  jpeg_compress_struct jpeg{};
  jpeg_error_mgr errors{};
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_compress(&jpeg);
  u8* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0, libjpeg allocates the memory itself. Both variables are valid
  // only after jpeg_finish_compress, and jpeg_destroy_compress does not release the buffer, so it
  // is freed here after the copy.
  jpeg_mem_dest(&jpeg, &buffer, &size);
  jpeg.image_width = jpeg.image_height = 2;
  jpeg.input_components = 3;
  jpeg.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, which must be set before this call.
  jpeg_set_defaults(&jpeg);
  jpeg_start_compress(&jpeg, TRUE);
  u8 row[] = {200, 100, 50, 200, 100, 50};
  JSAMPROW rows[] = {row, row};
  jpeg_write_scanlines(&jpeg, rows, 2);
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
  const Bytes file(buffer, buffer + size);
  std::free(buffer);
  return file;
}

TEST(Image, DecodesEachLayoutAndRefusesItCutShort) {
  const struct {
    const char* name;
    Bytes file;
    Bytes pixels;
    size_t trailer = 0;  // bytes after the last pixel
  } cases[] = {
      {"BMP 8", bmp(2, 2, 8, "02020000 00010000", "0000FF00 00FF0000 FF000000"), kOpaque},
      {"BMP 24", bmp(2, 2, 24, "FF0000FF0000 0000 0000FF00FF00 0000"), kOpaque},
      {"BMP 32 top down", bmp(2, -2, 32, "0000FF80 00FF0000 FF0000FF FF0000FF"), kTranslucent},
      {"BMP 32 no alpha", bmp(2, -2, 32, "0000FF00 00FF0000 FF000000 FF000000"), kOpaque},
      {"TGA raw", tga(2, 2, 24, false, "FF0000 FF0000 0000FF 00FF00"), kOpaque},
      {"TGA RLE", tga(10, 2, 32, true, "01 0000FF80 00FF0000 81 FF0000FF"), kTranslucent},
      {"PNG", encode_png({2, 2, SharedPixels(kTranslucent)}).value(), kTranslucent, 16},
  };
  // In the 32-bit BMPs, a zero alpha counts as transparent when other pixels have some alpha, but
  // alpha that is zero throughout gives an opaque image. In the RLE data, 01 announces two literal
  // pixels and 81 a run of two.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = decode_image(c.file);
    ASSERT_OK(image);
    EXPECT_EQ(RgbaImage(*image), (RgbaImage{2, 2, SharedPixels(c.pixels)}));
    // Starts with an empty file. The PNG's trailer of 16 bytes is the checksum of its image data,
    // 4, and the closing IEND chunk, 12.
    for (size_t size = 0; size < c.file.size() - c.trailer; ++size) {
      EXPECT_FALSE(decode_image(Bytes(c.file.begin(), c.file.begin() + size))) << size;
    }
  }
}

TEST(Image, DecodesJpegAndRefusesItCutShort) {
  const Bytes file = flat_jpeg();
  const auto image = decode_image(file);
  ASSERT_OK(image);
  const int expected[] = {200, 100, 50, 255};
  // JPEG is lossy, so the colour may be off by a few steps.
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(image->pixel(1, 1)[i], expected[i], 3);
  // The two bytes left out are the end-of-image marker.
  for (size_t size = 0; size < file.size() - 2; ++size) {
    EXPECT_FALSE(decode_image(ByteSpan(file).first(size))) << size;
  }
}

TEST(Image, RefusesSizesOutOfRange) {
  Bytes jpeg = flat_jpeg();
  const size_t frame_header = as_chars(jpeg).find("\xFF\xC0");
  // Height and width follow the marker (2), the segment length (2) and the precision (1), so both
  // become 0xF0F0 = 61680.
  std::fill_n(jpeg.begin() + frame_header + 5, 4, 0xF0);
  const Bytes png = from_hex(
      "89504E470D0A1A0A 0000000D 49484452 00010000 00010000 0806000000 6C8430E3 00000000 49444154");
  // The BMP and TGA files carry no pixels, so the size must be refused before the data is found to
  // be missing. INT32_MIN is the height that cannot be negated in 32 bits.
  for (const Bytes& file : {bmp(INT32_MAX, INT32_MIN, 32, ""), bmp(0, 1, 24, ""),
                            tga(10, 0xFFFF, 32, true, ""), jpeg, png}) {
    EXPECT_THAT(error_of(decode_image(file)), HasSubstr("out of range"));
  }
  // 0x84 is a run of (0x84 & 0x7F) + 1 = 5 pixels, one more than a 2 x 2 image holds.
  EXPECT_THAT(error_of(decode_image(tga(10, 2, 24, true, "84 000000"))), HasSubstr("past the end"));
}

}  // namespace
}  // namespace tova::test
