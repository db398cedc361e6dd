/*
 * Decodes BMP files of 8, 24 or 32 bits to RGBA, and works out from a header how long such a file
 * may be. Both uses start from the same header reader, which checks only that the fields are
 * there; support and size are tested by the callers. Pixels travel as a u32 with red in the lowest
 * byte, so that a little-endian store writes R, G, B, A. Rows are converted by one shared loop,
 * which takes a different pixel function for each depth.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "base/byte_io.h"
#include "codec/image/image_formats.h"

namespace tova {
namespace {

constexpr u64 kFileHeaderBytes = 14;
constexpr u32 kInfoHeaderBytes = 40;
constexpr u32 kInfoHeaderWithAlphaMaskBytes = 56;
constexpr u32 kUncompressed = 0;
constexpr u32 kBitFields = 3;
constexpr u32 kMaxPaletteEntries = 256;
constexpr u32 kOpaque = 0xFF000000;

using Palette = std::array<u32, kMaxPaletteEntries>;

struct BmpHeader {
  u32 pixel_offset = 0;
  u32 info_bytes = 0;
  i64 width = 0;
  i64 height = 0;  // negative when the rows run from the top
  u16 bits = 0;
  u32 compression = 0;
  u32 palette_entries = 0;
  // These defaults serve uncompressed 32-bit pixels, whose bytes B, G, R, A load as 0xAARRGGBB.
  // The order of the channels is that of the output bytes, on which `unpack_masked` relies.
  std::array<u32, 4> masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};  // red, green, blue, alpha
};

Result<BmpHeader> read_header(ByteSpan bytes) {
  ByteReader reader(bytes);
  BmpHeader header;
  reader.skip(10);  // signature, file size, reserved
  header.pixel_offset = reader.read<u32>();
  header.info_bytes = reader.read<u32>();
  header.width = reader.read<i32>();
  header.height = reader.read<i32>();
  reader.skip(2);  // planes
  header.bits = reader.read<u16>();
  header.compression = reader.read<u32>();
  reader.skip(12);  // data size, resolution
  header.palette_entries = reader.read<u32>();
  reader.skip(4);  // important colours
  if (header.compression == kBitFields) {
    const bool has_alpha = header.info_bytes >= kInfoHeaderWithAlphaMaskBytes;
    // The masks start at byte 54, right after the 40-byte header's fields, whether they belong to
    // a longer header or follow a short one. A braced list is evaluated from left to right, so the
    // reads keep the file's order.
    header.masks = {reader.read<u32>(), reader.read<u32>(), reader.read<u32>(),
                    has_alpha ? reader.read<u32>() : 0};
  }
  // One test covers all the reads above, since a failure stays set in the reader.
  if (reader.failed()) return fail("BMP header is truncated");
  return header;
}

bool is_supported(const BmpHeader& header) {
  const auto is_whole_byte = [](u32 mask) {
    // A mask must be eight adjacent bits: 0xFF0000 shifts down to 0xFF and passes, 0x7C00 gives
    // 0x1F and does not. Zero is tested first, because it has 32 trailing zeros and a shift by 32
    // is undefined.
    return mask == 0 || mask >> std::countr_zero(mask) == 0xFF;
  };
  if (header.info_bytes < kInfoHeaderBytes) return false;
  if (header.compression == kBitFields) {
    return header.bits == 32 && std::ranges::all_of(header.masks, is_whole_byte);
  }
  return header.compression == kUncompressed &&
         (header.bits == 8 || header.bits == 24 || header.bits == 32);
}

// The bytes 10 20 30 (hex) give 0xFF102030, which is stored as 30 20 10 FF.
u32 opaque_from_bgr(const u8* bgr) { return kOpaque | bgr[0] << 16 | bgr[1] << 8 | bgr[2]; }

Result<Palette> read_palette(ByteSpan bytes, const BmpHeader& header) {
  const u32 count = header.palette_entries == 0 ? kMaxPaletteEntries : header.palette_entries;
  if (count > kMaxPaletteEntries) return fail("BMP palette has {} entries", count);
  const auto entries = slice(bytes, kFileHeaderBytes + header.info_bytes, count * 4);
  if (!entries) return fail("BMP palette is truncated");
  Palette palette;
  // A pixel can be any byte, so entries past a short palette's count become opaque black and every
  // index has a colour.
  palette.fill(kOpaque);
  for (u32 i = 0; i < count; ++i) palette[i] = opaque_from_bgr(&(*entries)[i * 4]);
  return palette;
}

// With the default masks, 0x80112233 becomes 0x80332211: red 0x11 moves to bits 0-7 and blue 0x33
// to bits 16-23. A channel with no mask stays 0.
u32 unpack_masked(u32 pixel, const std::array<u32, 4>& masks) {
  u32 rgba = 0;
  for (size_t channel = 0; channel < masks.size(); ++channel) {
    const u32 mask = masks[channel];
    if (mask != 0) rgba |= (pixel & mask) >> std::countr_zero(mask) << (channel * 8);
  }
  return rgba;
}

// Most writers of 32-bit files leave the fourth byte 0 and mean no alpha by it.
void make_opaque_if_alpha_unused(Bytes& rgba) {
  for (size_t i = 3; i < rgba.size(); i += kBytesPerPixel) {
    // A single alpha other than 0 shows that the channel is in use, and the whole picture keeps
    // its alpha.
    if (rgba[i] != 0) return;
  }
  for (size_t i = 3; i < rgba.size(); i += kBytesPerPixel) rgba[i] = 0xFF;
}

}  // namespace

// Writers may pad a file beyond its pixels, a little, and do not always count that in its size
// field.
std::optional<u64> bmp_file_bytes(ByteSpan head) {
  constexpr size_t kFileSizeAt = 2;
  constexpr u64 kPadding = 4096;
  const auto header = read_header(head);
  if (!as_chars(head).starts_with("BM") || !header) return std::nullopt;
  const i64 height = std::abs(header->height);
  if (!is_valid_image_size(header->width, height)) return std::nullopt;
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, which round up to 3 words, or 12
  // bytes. The size check above has to come before the casts to unsigned.
  const u64 stride = (static_cast<u64>(header->width) * header->bits + 31) / 32 * 4;
  const u64 pixels_end = header->pixel_offset + stride * static_cast<u64>(height);
  const u64 palette_end = kFileHeaderBytes + header->info_bytes + kMaxPaletteEntries * 4;
  // The largest of three estimates wins, so a size field that is too small cannot cut off pixels
  // or palette.
  return std::max({pixels_end, palette_end, u64{load_le<u32>(&head[kFileSizeAt])}}) + kPadding;
}

Result<RgbaImage> decode_bmp(ByteSpan bytes) {
  const BmpHeader header = TOVA_TRY(read_header(bytes));
  if (!is_supported(header)) {
    return fail("BMP with a {}-byte header, {} bits and compression {} is not supported",
                header.info_bytes, header.bits, header.compression);
  }
  TOVA_TRY(check_image_size("BMP", header.width, std::abs(header.height)));
  const auto width = static_cast<u32>(header.width);
  const auto height = static_cast<u32>(std::abs(header.height));
  const size_t source_bytes = header.bits / 8;
  const size_t stride = (width * source_bytes + 3) / 4 * 4;
  // Slicing the rows before the output is allocated makes a truncated file fail without that cost.
  const auto rows = slice(bytes, header.pixel_offset, stride * height);
  if (!rows) return fail("BMP pixel data is truncated");

  Bytes rgba(size_t{width} * height * kBytesPerPixel);
  const auto convert = [&](auto to_rgba) {
    u8* out = rgba.data();
    for (size_t y = 0; y < height; ++y) {
      // Rows normally run from the bottom: with a height of 2, output row 0 comes from file row 1.
      // A negative height keeps the file's order.
      const u8* in = &(*rows)[(header.height < 0 ? y : height - 1 - y) * stride];
      for (u32 x = 0; x < width; ++x, in += source_bytes, out += kBytesPerPixel) {
        store_le<u32>(out, to_rgba(in));
      }
    }
  };
  if (header.bits == 8) {
    const Palette palette = TOVA_TRY(read_palette(bytes, header));
    convert([&](const u8* index) { return palette[*index]; });
  } else if (header.bits == 24) {
    convert([](const u8* bgr) { return opaque_from_bgr(bgr); });
  } else {
    convert([&](const u8* pixel) { return unpack_masked(load_le<u32>(pixel), header.masks); });
    // Without an alpha mask the unpacked alpha is 0 throughout, so this turns the picture opaque.
    // An explicit alpha mask is taken at its word, even if all its values are 0.
    if (header.compression == kUncompressed || header.masks[3] == 0) {
      make_opaque_if_alpha_unused(rgba);
    }
  }
  return RgbaImage{width, height, SharedPixels(std::move(rgba))};
}

}  // namespace tova
