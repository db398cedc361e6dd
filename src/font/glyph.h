// What every source of glyphs hands to the renderer, and the mode that says which generation of the
// family's text rules a game expects.
#pragma once

#include <memory>
#include <string_view>

#include "base/types.h"

namespace tova {

enum class FontMode : u8 {
  Standard,
  Localized,  // UTF-16 games of the older dialect: TrueType only, half as large again, no escapes
  MultiSize,  // the newer dialect: one bitmap font for each size
};

constexpr FontMode font_mode_for(bool newer_dialect, bool text_utf16) {
  if (newer_dialect) return FontMode::MultiSize;
  return text_utf16 ? FontMode::Localized : FontMode::Standard;
}

inline constexpr u8 kFullCoverage = 64;
inline constexpr u64 kMaxCoverageBytes = 0x1000000;
inline constexpr char32_t kIdeographicSpace = 0x3000;
inline constexpr std::string_view kFontLog = "qel_vm::font";

struct GlyphMetrics {
  u32 width = 0;
  u32 height = 0;
  i32 origin_x = 0;  // from the pen to the left column
  i32 origin_y = 0;  // from the baseline up to the top row
  i16 advance_x = 0;
  i16 advance_y = 0;
  u32 coverage_size = 0;

  bool operator==(const GlyphMetrics&) const = default;
};

// Rows of `stride` bytes from the top, each byte from 0 to `kFullCoverage`.
struct GlyphBitmap : GlyphMetrics {
  u32 stride = 0;
  Bytes coverage;
};

using SharedGlyph = std::shared_ptr<const GlyphBitmap>;

constexpr u64 round_up_to_4(u64 value) { return (value + 3) & ~u64{3}; }

}  // namespace tova
