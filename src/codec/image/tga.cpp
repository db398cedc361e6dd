/*
 * Decodes colour-mapped, true-colour and grey TGA files, plain or run-length coded, to RGBA. After
 * the header come an optional id and colour map, which are passed over or kept in that order to
 * reach the pixels. Run-length data is first expanded to plain pixels, so that a single conversion
 * handles both kinds, looks up mapped colours and puts rows and columns in order.
 */
#include <algorithm>

#include "base/byte_io.h"
#include "codec/image/image_formats.h"

namespace tova {
namespace {

enum ImageType : u8 { kColorMapped = 1, kTrueColor = 2, kGrey = 3 };
constexpr u8 kRunLengthTypeBit = 0x08;
constexpr u8 kRightToLeft = 0x10;
constexpr u8 kTopToBottom = 0x20;
constexpr u8 kRunPacketBit = 0x80;
constexpr size_t kMaxPacketPixels = 128;

struct TgaHeader {
  u8 id_bytes = 0;
  u8 has_color_map = 0;
  u8 type = 0;
  u16 map_first = 0;
  u16 map_entries = 0;
  u8 map_bits = 0;
  u32 screen_position = 0;
  u16 width = 0;
  u16 height = 0;
  u8 bits = 0;
  u8 descriptor = 0;

  // Type 10 is 2 with the run-length bit, so its base type is 2, true colour.
  int base_type() const { return type & ~kRunLengthTypeBit; }
  bool is_run_length() const { return (type & kRunLengthTypeBit) != 0; }
  size_t pixel_bytes() const { return bits / 8; }
  // Rounds up, so that an unused map of 15-bit entries is skipped at 2 bytes each. A map that is
  // used has 24 or 32 bits.
  size_t map_entry_bytes() const { return (map_bits + 7) / 8; }
};

// The braced list is evaluated from left to right, so the order of the reads is that of the 18
// header bytes and of the struct's fields.
TgaHeader read_header(ByteReader& in) {
  return {in.read<u8>(),  in.read<u8>(), in.read<u8>(),  in.read<u16>(),
          in.read<u16>(), in.read<u8>(), in.read<u32>(), in.read<u16>(),
          in.read<u16>(), in.read<u8>(), in.read<u8>()};
}

bool is_supported(const TgaHeader& header) {
  const auto is_color = [](u8 bits) { return bits == 24 || bits == 32; };
  if (header.base_type() == kTrueColor) return is_color(header.bits);
  return header.bits == 8 &&
         (header.base_type() == kGrey || (header.has_color_map != 0 && is_color(header.map_bits)));
}

// One byte is grey, three are BGR, four BGRA.
u32 to_rgba(const u8* color, size_t size) {
  // The product copies the grey level into three bytes: 0x40 gives 0xFF404040.
  if (size == 1) return 0xFF000000 | color[0] * 0x010101U;
  const u32 alpha = size == 4 ? color[3] : 0xFF;
  return alpha << 24 | color[0] << 16 | color[1] << 8 | color[2];
}

Result<Bytes> expand_runs(ByteReader& reader, size_t pixel_count, size_t pixel_bytes) {
  const size_t size = pixel_count * pixel_bytes;
  // A packet yields at most 128 pixels and takes at least one pixel's bytes, so less input than
  // this can never fill the picture. For 256x256 pixels of 3 bytes the bound is 1536 bytes.
  // Testing it first avoids a large allocation for a tiny file.
  if (size / kMaxPacketPixels > reader.remaining()) return fail("TGA pixel data is truncated");
  Bytes pixels(size);
  for (auto out = pixels.begin(); out != pixels.end();) {
    const u8 packet = reader.read<u8>();
    const bool is_run = (packet & kRunPacketBit) != 0;
    // The low seven bits hold the count less one: 0x83 is a run that repeats one pixel 4 times,
    // 0x03 is followed by 4 separate pixels.
    const size_t count = (packet & ~kRunPacketBit) + 1;
    const ByteSpan data = reader.take(is_run ? pixel_bytes : count * pixel_bytes);
    if (reader.failed()) return fail("TGA pixel data is truncated");
    // Tested before the copy, which has no bounds check of its own.
    if (std::cmp_greater(count * pixel_bytes, pixels.end() - out)) {
      return fail("TGA packet runs past the end of the image");
    }
    for (size_t i = 0; i < (is_run ? count : 1); ++i) out = std::ranges::copy(data, out).out;
  }
  return pixels;
}

Result<RgbaImage> convert(const TgaHeader& header, ByteSpan color_map, ByteSpan pixels) {
  const size_t width = header.width;
  const size_t height = header.height;
  Bytes rgba(width * height * kBytesPerPixel);
  const u8* in = pixels.data();
  for (size_t row = 0; row < height; ++row) {
    // Without the flag the file's first row is the bottom one: at height 2, row 0 goes to y 1.
    const size_t y = (header.descriptor & kTopToBottom) != 0 ? row : height - 1 - row;
    for (size_t column = 0; column < width; ++column, in += header.pixel_bytes()) {
      const size_t x = (header.descriptor & kRightToLeft) != 0 ? width - 1 - column : column;
      ByteSpan color(in, header.pixel_bytes());
      if (header.base_type() == kColorMapped) {
        // A pixel below `map_first` gives a negative difference, which wraps to a huge index and
        // fails the same test as one that is too high. With a first entry of 16, pixel 20 is index
        // 4 and pixel 10 is refused.
        const auto index = static_cast<size_t>(*in - header.map_first);
        if (index >= header.map_entries) return fail("TGA colour {} is not in its map", *in);
        color = color_map.subspan(index * header.map_entry_bytes(), header.map_entry_bytes());
      }
      store_le(&rgba[(y * width + x) * kBytesPerPixel], to_rgba(color.data(), color.size()));
    }
  }
  return RgbaImage{header.width, header.height, SharedPixels(std::move(rgba))};
}

}  // namespace

bool looks_like_tga(ByteSpan bytes) {
  ByteReader reader(bytes);
  const TgaHeader header = read_header(reader);
  // Type 10 passes with base type 2, while 0 and 32 do not.
  return !reader.failed() && header.has_color_map <= 1 && header.base_type() >= kColorMapped &&
         header.base_type() <= kGrey;
}

Result<RgbaImage> decode_tga(ByteSpan bytes) {
  ByteReader reader(bytes);
  const TgaHeader header = read_header(reader);
  if (!is_supported(header)) {
    return fail("TGA of type {} with {} bits is not supported", header.type, header.bits);
  }
  TOVA_TRY(check_image_size("TGA", header.width, header.height));
  reader.skip(header.id_bytes);
  // The map is taken whenever the header announces one, even if the pixels do not use it, since
  // they start after it. A truncated map is not reported here: the failure stays in the reader,
  // and both paths below test for it before they convert.
  const ByteSpan color_map =
      reader.take(header.has_color_map != 0 ? header.map_entries * header.map_entry_bytes() : 0);

  const size_t pixel_count = size_t{header.width} * header.height;
  if (header.is_run_length()) {
    const Bytes pixels = TOVA_TRY(expand_runs(reader, pixel_count, header.pixel_bytes()));
    return convert(header, color_map, pixels);
  }
  const ByteSpan pixels = reader.take(pixel_count * header.pixel_bytes());
  if (reader.failed()) return fail("TGA pixel data is truncated");
  return convert(header, color_map, pixels);
}

}  // namespace tova
