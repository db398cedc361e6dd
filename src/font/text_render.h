// The one place where a text becomes pixels. A text is drawn with the bitmap font when that holds
// all of its characters and with the TrueType face otherwise; one with escapes chooses glyph by
// glyph. Pass `registry.style` for the script's own size and colours.
#pragma once

#include <string_view>

#include "base/image.h"
#include "font/font_registry.h"

namespace tova {

using TextImage = RgbaImage;

struct TextExtent {
  u32 width = 0;
  u32 height = 0;

  bool operator==(const TextExtent&) const = default;
};

// An image is this much larger than its text measures, to make room for the effect; the newer
// dialect's is one column wider still.
inline constexpr u32 kEffectBorder = 2;
constexpr u32 effect_border_width(FontMode mode) {
  return kEffectBorder + (mode == FontMode::MultiSize ? 1 : 0);
}

// Measuring a text glyph by glyph costs some tens of times what copying it would: what a frame's
// work is charged for each byte of a text laid out. 128 lines of 64 KiB take about a second.
inline constexpr u64 kLayoutWorkPerByte = 32;

// A text that cannot be laid out gives a warning and measures nothing.
TextExtent measure_text(const FontRegistry& registry, u16 size, std::string_view text);

Result<TextImage> render_native_text(const FontRegistry& registry, const TextStyle& style,
                                     std::string_view text);

// On failure, a warning and one transparent pixel.
TextImage rasterize_text_or_blank(const FontRegistry& registry, const TextStyle& style,
                                  std::string_view text);

// A transparent surface for text. For a size that is not valid, a warning and one pixel.
RgbaImage text_surface_or_blank(i64 width, i64 height);

}  // namespace tova
