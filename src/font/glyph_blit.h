// Coverage to pixels: every glyph reaches its surface here, with its outline or shadow.
#pragma once

#include "base/image.h"
#include "font/font_registry.h"

namespace tova {

// The glyph itself lands one pixel right of and below (x, y); two with the thick outline.
void blit_glyph_coverage(RgbaImage& surface, const GlyphBitmap& glyph, i64 x, i64 y,
                         const TextStyle& style, u16 effect, FontMode mode);

}  // namespace tova
