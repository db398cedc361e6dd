// A game's own bitmap font: a table of glyph offsets indexed by code page, the glyphs' coverage,
// and a footer of metrics. Parsing checks every glyph, so nothing later can leave the file.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "base/result.h"
#include "base/text_encoding.h"
#include "font/glyph_cache.h"

namespace tova {

class NativeFont {
 public:
  static Result<NativeFont> parse(std::string name, Bytes data, TextEncoding encoding);

  const std::string& name() const { return name_; }
  i32 cell_height() const { return cell_height_; }
  i32 ascent() const { return ascent_; }
  float scale_for(u16 size) const {
    return static_cast<float>(size) / static_cast<float>(cell_height_);
  }

  // The offset of the character's glyph header, which names the glyph in the two calls below.
  std::optional<u32> native_glyph_index(char32_t character) const;

  Result<GlyphMetrics> scaled_glyph_metrics(u32 glyph, u16 size, FontMode mode) const;
  Result<SharedGlyph> rescale_native_glyph(u32 glyph, u16 size, FontMode mode) const;

 private:
  NativeFont() = default;

  u32 look_up(char32_t character) const;

  std::string name_;
  Bytes data_;
  u32 table_entries_ = 0;
  i32 cell_height_ = 1;
  i32 ascent_ = 0;
  TextEncoding encoding_ = TextEncoding::ShiftJis;

  mutable std::unordered_map<char32_t, u32> known_offsets_;  // 0 for a character without a glyph
  mutable GlyphCache scaled_;
};

// Bilinear, in 8.8 fixed point. The result has `width` bytes a row.
Result<Bytes> resample_font_bitmap(ByteSpan source, u32 stride, u32 rows, u32 width, u32 height);

}  // namespace tova
