/*
 * Reads a bitmap font and serves its glyphs at any size. `parse` checks the offset table and each
 * glyph that it names, and the later methods read headers and coverage by offset without checking
 * again. A character is first turned into a glyph offset by `native_glyph_index`; that offset then
 * gives metrics alone or a scaled bitmap. Offsets and bitmaps are both remembered in mutable
 * members, so calls on one font, const or not, must not run at the same time.
 */
#include "font/native_font.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "base/byte_io.h"
#include "base/utf8.h"

namespace tova {
namespace {

// The space is never drawn, so its table entry doubles as the size of the table.
constexpr u64 kTableSizeOffset = ' ' * sizeof(u32);
// Entries 0 to 32, so 132 bytes: the table has to reach the space's entry, which holds its size.
constexpr u64 kMinTableBytes = kTableSizeOffset + sizeof(u32);
constexpr u64 kFooterBytes = 56;
constexpr u64 kGlyphHeaderBytes = 24;
constexpr u64 kMaxU32 = std::numeric_limits<u32>::max();

// Braced initialisers are evaluated from left to right, so these reads follow the file's order,
// and the fields of `GlyphMetrics` must keep that order too.
GlyphMetrics read_glyph_header(ByteSpan data, u32 offset) {
  ByteReader header(data.subspan(offset, kGlyphHeaderBytes));
  return {header.read<u32>(), header.read<u32>(), header.read<i32>(), header.read<i32>(),
          header.read<i16>(), header.read<i16>(), header.read<u32>()};
}

// The file stores no stride, so it is derived: 96 bytes in 12 rows give 8. The height must not be
// 0 when there is coverage, which `check_glyph` sees to before it calls this.
u32 stored_stride(const GlyphMetrics& glyph) {
  return glyph.coverage_size == 0 ? 0 : glyph.coverage_size / glyph.height / 4 * 4;
}

Result<> check_glyph(ByteSpan data, u32 offset, u64 table_bytes, u64 footer) {
  // The offset is widened to 64 bits in the sum, so one near the top of the 32-bit range cannot
  // wrap past the check.
  if (offset < table_bytes || offset + kGlyphHeaderBytes > footer) {
    return fail("font glyph header is outside the resource");
  }
  const GlyphMetrics glyph = read_glyph_header(data, offset);
  if (glyph.coverage_size > kMaxCoverageBytes ||
      offset + kGlyphHeaderBytes + glyph.coverage_size > footer) {
    return fail("font glyph coverage is outside the resource");
  }
  if (glyph.coverage_size == 0) return {};
  if (glyph.height == 0) return fail("font bitmap has zero height");
  const u64 stride = stored_stride(glyph);
  // The stride was rounded down to a multiple of 4, so the product shows any remainder: 100 bytes
  // in 12 rows give a stride of 8, and 96 is not 100.
  if (stride < glyph.width || stride * glyph.height != glyph.coverage_size) {
    return fail("font bitmap has an invalid row stride");
  }
  return {};
}

// A glyph without coverage keeps its stored metrics at every size, except in Standard mode, where
// `scale_metrics` refuses it unless the scale is 1.
bool is_used_as_stored(const GlyphMetrics& glyph, float scale, FontMode mode) {
  return scale == 1.0f || (mode != FontMode::Standard && glyph.coverage_size == 0);
}

// No value comes out as 0, not even one that was: the games' layouts grew up with that.
template <typename T>
T scale_value(T value, float scale) {
  const T scaled = trunc_sat<T>(static_cast<float>(value) * scale);
  return scaled == 0 ? T{1} : scaled;
}

Result<GlyphMetrics> scale_metrics(const GlyphMetrics& stored, float scale, FontMode mode) {
  if (stored.coverage_size == 0) return fail("native bitmap rescale would divide by zero");
  // Scales the whole stored row, padding included, rather than the glyph's own width. A stride of
  // 20 at scale 0.75 gives 15, which becomes 16 outside MultiSize; MultiSize keeps 15, in rows of
  // 16 bytes.
  u32 width = scale_value(stored_stride(stored), scale);
  if (mode != FontMode::MultiSize) width = static_cast<u16>(round_up_to_4(width));
  if (round_up_to_4(width) > kMaxU32) return fail("font bitmap width overflow");
  const u32 height = scale_value(stored.height, scale);
  // Both factors are below 2^32 by now, so the 64-bit product cannot wrap before the limits are
  // tested.
  const u64 bytes = round_up_to_4(width) * height;
  if (bytes > kMaxU32) return fail("font bitmap size overflow");
  if (bytes > kMaxCoverageBytes) return fail("scaled font bitmap exceeds the coverage limit");
  return GlyphMetrics{
      .width = width,
      .height = height,
      .origin_x = scale_value(stored.origin_x, scale),
      .origin_y = scale_value(stored.origin_y, scale),
      .advance_x = std::max(scale_value(stored.advance_x, scale), static_cast<i16>(width)),
      .advance_y = scale_value(stored.advance_y, scale),
      .coverage_size = static_cast<u32>(bytes),
  };
}

// One direction of a resampling.
struct Axis {
  Axis(u32 source, u32 target) {
    const float ratio = static_cast<float>(target) / static_cast<float>(source);
    // The source distance between two target cells, in 256ths: from 8 columns to 4 it is 512, two
    // whole columns.
    step = trunc_sat<u32>(256.0f / ratio);
    // Float rounding can put this below `target`; the cells beyond it are not written.
    written = std::min(target, trunc_sat<u32>(static_cast<float>(source) * ratio));
  }

  u64 step;
  u32 written;
};

}  // namespace

Result<NativeFont> NativeFont::parse(std::string name, Bytes data, TextEncoding encoding) {
  if (data.size() < kMinTableBytes + kFooterBytes) {
    return fail("font data has no complete lookup table and metrics footer");
  }
  const u64 footer = data.size() - kFooterBytes;
  const u32 table_bytes = load_le<u32>(&data[kTableSizeOffset]);
  if (table_bytes % sizeof(u32) != 0 || table_bytes < kMinTableBytes || table_bytes > footer) {
    return fail("font lookup table has an invalid size");
  }
  // This covers the space's entry too. Its value is the table's size, so a valid glyph header has
  // to stand right behind the table.
  for (size_t entry = 0; entry < table_bytes; entry += sizeof(u32)) {
    const u32 offset = load_le<u32>(&data[entry]);
    if (offset != 0) TOVA_TRY(check_glyph(data, offset, table_bytes, footer));
  }

  NativeFont font;
  font.cell_height_ = load_le<i32>(&data[footer]);
  // `scale_for` divides by the cell height, and a negative one would turn every scale negative.
  if (font.cell_height_ <= 0) return fail("font metrics footer has a nonpositive cell height");
  font.ascent_ = load_le<i32>(&data[footer + sizeof(i32)]);
  font.table_entries_ = table_bytes / sizeof(u32);
  font.name_ = std::move(name);
  font.data_ = std::move(data);
  font.encoding_ = encoding;
  return font;
}

// In Shift_JIS the bytes 88 9F give 8 * 255 + 159 = entry 2199, and "A" gives entry 65. A
// character that the encoding lacks, or whose entry lies past the table, gives 0, the same as an
// empty entry.
u32 NativeFont::look_up(char32_t character) const {
  const auto code = encode_text(encoding_, to_utf8({&character, 1}));
  if (!code || code->empty() || code->size() > 2) return 0;
  // 255 to a lead byte, not 256: that is how the files are laid out.
  const u32 index = code->back() + (code->size() == 2 ? (code->front() ^ 0x80u) * 255 : 0);
  return index < table_entries_ ? load_le<u32>(&data_[index * sizeof(u32)]) : 0;
}

std::optional<u32> NativeFont::native_glyph_index(char32_t character) const {
  // A new entry starts at 0, and that stays as the answer for a character without a glyph, which
  // is therefore not encoded again.
  const auto [known, is_new] = known_offsets_.try_emplace(character);
  if (is_new) known->second = look_up(character);
  return known->second != 0 ? std::optional(known->second) : std::nullopt;
}

// `glyph` must come from `native_glyph_index` of this same font. The scaling rules are those of
// `rescale_native_glyph`, so a layout made from these metrics fits the bitmap drawn later.
Result<GlyphMetrics> NativeFont::scaled_glyph_metrics(u32 glyph, u16 size, FontMode mode) const {
  const GlyphMetrics stored = read_glyph_header(data_, glyph);
  if (is_used_as_stored(stored, scale_for(size), mode)) return stored;
  return scale_metrics(stored, scale_for(size), mode);
}

Result<SharedGlyph> NativeFont::rescale_native_glyph(u32 glyph, u16 size, FontMode mode) const {
  // Offset in the top 32 bits, size from bit 8, mode in the low 8, so no two requests share a key.
  // The cache belongs to the font, which the key need not name.
  const u64 key = u64{glyph} << 32 | u64{size} << 8 | static_cast<u8>(mode);
  if (SharedGlyph known = scaled_.find(key)) return known;

  const GlyphMetrics stored = read_glyph_header(data_, glyph);
  const ByteSpan source = ByteSpan(data_).subspan(glyph + kGlyphHeaderBytes, stored.coverage_size);
  if (is_used_as_stored(stored, scale_for(size), mode)) {
    return scaled_.store(key, {stored, stored_stride(stored), {source.begin(), source.end()}});
  }

  const GlyphMetrics scaled = TOVA_TRY(scale_metrics(stored, scale_for(size), mode));
  const Bytes rows = TOVA_TRY(resample_font_bitmap(source, stored_stride(stored), stored.height,
                                                   scaled.width, scaled.height));
  // The resampled rows are packed at `width` bytes, while the bitmap's rows start at multiples of
  // 4, so they are copied one by one.
  GlyphBitmap bitmap{scaled, stored_stride(scaled), Bytes(scaled.coverage_size)};
  for (size_t row = 0; row * scaled.width < rows.size(); ++row) {
    std::copy_n(&rows[row * scaled.width], scaled.width, &bitmap.coverage[row * bitmap.stride]);
  }
  return scaled_.store(key, std::move(bitmap));
}

Result<Bytes> resample_font_bitmap(ByteSpan source, u32 stride, u32 rows, u32 width, u32 height) {
  if (u64{width} * height > kMaxCoverageBytes) {
    return fail("scaled font bitmap exceeds the coverage limit");
  }
  Bytes result(size_t{width} * height);
  if (result.empty()) return result;
  // Past this point neither axis divides by zero, and `at` stays inside the source.
  if (stride == 0 || rows == 0 || source.size() < u64{stride} * rows) {
    return fail("font resampling source extent is invalid");
  }

  // Cells outside the source count as empty, so the last column and row fade out when a sample
  // falls between them and the edge.
  const auto at = [&](u64 x, u64 y) -> u64 {
    return x < stride && y < rows ? source[y * stride + x] : 0;
  };
  const Axis across(stride, width);
  const Axis down(rows, height);
  for (size_t row = 0; row < down.written; ++row) {
    // The upper bits pick the source row and the low 8 the share of the row below. From 4 rows to
    // 8 the step is 128, so row 3 is at 384: half of source row 1 and half of row 2.
    const u64 y = row * down.step >> 8;
    const u64 below = row * down.step & 255;
    for (size_t column = 0; column < across.written; ++column) {
      const u64 x = column * across.step >> 8;
      const u64 right = column * across.step & 255;
      const u64 upper = at(x, y) * (256 - right) + at(x + 1, y) * right;
      const u64 lower = at(x, y + 1) * (256 - right) + at(x + 1, y + 1) * right;
      // The weights of the four cells add up to 256 * 256, so the shift by 16 brings back the
      // source's range: four cells of 64 give 64.
      result[row * width + column] = static_cast<u8>((upper * (256 - below) + lower * below) >> 16);
    }
  }
  return result;
}

}  // namespace tova
