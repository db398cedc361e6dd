/*
 * Measures a text and draws it into an RGBA surface. A TextMeter runs over the text first and
 * settles both its size and its path; the surface is then allocated with room for the effect, and
 * a Painter fills it. On the TrueType path the face gives whole lines, otherwise tokens are drawn
 * one by one with a moving pen. Failures travel up as a Result until a function ending in
 * `or_blank` turns them into a warning and a tiny blank image.
 */
#include "font/text_render.h"

#include "base/arithmetic.h"
#include "base/log.h"
#include "font/glyph_blit.h"
#include "font/native_font.h"
#include "font/truetype_face.h"
#include "font/typesetter.h"

namespace tova {
namespace {

using Kind = TextToken::Kind;

constexpr u32 kMaxStripCell = 4096;

Result<RgbaImage> new_surface(i64 width, i64 height) {
  auto surface = RgbaImage::transparent(width, height);
  if (!surface) return fail("text surface exceeds the allocation limit");
  return std::move(*surface);
}

RgbaImage image_or_blank(Result<RgbaImage> image) {
  if (image) return std::move(*image);
  TOVA_WARN(kFontLog, "QEL text rasterization rejected invalid dimensions: {}", image.error());
  // Dereferenced unchecked, so the allocation limit has to admit one pixel.
  return *RgbaImage::transparent(1, 1);
}

// The newer dialect shows a cell that the strip lacks as a solid square.
Result<GlyphBitmap> render_strip_glyph(const Typesetter& typesetter, u32 index) {
  const ExtendedStrip& strip = *typesetter.registry().strip;
  // Cells are square and as high as the strip, so that height must not be 0. A strip 100 wide and
  // 24 high holds 100 / 24 = 4 cells, 0 to 3, and its last 4 columns belong to none.
  const u32 side = strip.height;
  const bool exists = index < strip.width / side;
  if (!exists && typesetter.registry().font_mode != FontMode::MultiSize) {
    return fail("native extended glyph crop would exceed its source");
  }
  if (side > kMaxStripCell) return fail("extended glyph exceeds the coverage limit");
  Bytes cell(size_t{side} * side, kFullCoverage);
  // For a missing cell the loop does not run and the full coverage set above remains.
  for (size_t row = 0; exists && row < side; ++row) {
    std::copy_n(&strip.coverage[row * strip.width + size_t{index} * side], side, &cell[row * side]);
  }
  GlyphBitmap glyph;
  glyph.stride = typesetter.strip_glyph_size();
  glyph.coverage = TOVA_TRY(resample_font_bitmap(cell, side, side, glyph.stride, glyph.stride));
  return glyph;
}

struct Painter {
  void blit(const GlyphBitmap& glyph, i64 x, i64 y) {
    const FontRegistry& registry = typesetter.registry();
    blit_glyph_coverage(surface, glyph, x, y, style, registry.effect, registry.font_mode);
  }

  // Gives how far the pen moves, which for blank and strip glyphs is not what they measure.
  Result<i64> draw_token(TextToken token, i64 pen, i64 top) {
    if (token.kind == Kind::Glyph) {
      const SharedGlyph glyph = TOVA_TRY(typesetter.render_glyph_with_fallback(token.value));
      if (glyph->coverage.empty()) return 0;
      // `origin_y` counts up from the baseline to the bitmap's top: with an ascent of 20 and an
      // origin of 15, the first row is `top` + 5.
      blit(*glyph, pen + glyph->origin_x, top + typesetter.ascent() - glyph->origin_y);
      return glyph->advance_x;
    }
    if (token.kind != Kind::ExtendedGlyph) return typesetter.advance_of(token);
    const GlyphBitmap glyph = TOVA_TRY(render_strip_glyph(typesetter, token.value));
    blit(glyph, pen, top);
    if (typesetter.registry().font_mode == FontMode::MultiSize) return typesetter.line_height();
    return glyph.stride;
  }

  Result<> draw_text_tokens(const std::vector<TextToken>& tokens) {
    i64 pen = 0;
    i64 top = 0;
    for (const TextToken token : tokens) {
      // A line break's own advance is added too, but the reset below discards it.
      pen += TOVA_TRY(draw_token(token, pen, top));
      if (token.kind != Kind::Newline) continue;
      pen = 0;
      top += typesetter.line_height();
    }
    return {};
  }

  void draw_with_face(std::string_view text) {
    const u32 pixel_size = typesetter.pixel_size();
    for (i64 top = 0; !text.empty() && pixel_size > 0; top += pixel_size) {
      const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
      blit(typesetter.registry().face->render_ttf_text(line, pixel_size), 0, top);
      // The last line has no break to remove, hence the minimum: of "ab\ncd" 3 bytes go, then 2. A
      // "\r\n" counts as two breaks with an empty line between.
      text.remove_prefix(std::min(line.size() + 1, text.size()));
    }
  }

  const Typesetter& typesetter;
  const TextStyle& style;
  RgbaImage& surface;
};

}  // namespace

TextExtent measure_text(const FontRegistry& registry, u16 size, std::string_view text) {
  const Typesetter typesetter(registry, size);
  TextMeter meter(typesetter);
  meter.append(text);
  return meter.extent();
}

Result<TextImage> render_native_text(const FontRegistry& registry, const TextStyle& style,
                                     std::string_view text) {
  const Typesetter typesetter(registry, style.size);
  TextMeter meter(typesetter);
  meter.append(text);
  // A text that could not be measured stops here, before its size is used.
  if (meter.failure()) return tl::unexpected(*meter.failure());

  const i64 width = meter.width() + effect_border_width(registry.font_mode);
  const i64 height = meter.height() + kEffectBorder;
  if (meter.path() == TextPath::Tokenized) {
    if (!std::in_range<i32>(width)) return fail("native text width wrapped negative");
    if (!std::in_range<i32>(height)) return fail("native text height wrapped negative");
  } else if (u64{saturate<u32>(width)} * saturate<u32>(height) > SIZE_MAX / kBytesPerPixel) {
    // The product of two 32-bit values cannot overflow 64 bits, so the comparison above is exact.
    return fail("text surface size overflow");
  }
  RgbaImage surface = TOVA_TRY(new_surface(width, height));
  Painter painter{typesetter, style, surface};
  if (meter.path() == TextPath::TrueType) {
    painter.draw_with_face(text);
  } else {
    // Takes the path that the meter chose, so that measuring and drawing go by the same one. A
    // failure here or while drawing discards the surface.
    const std::vector<TextToken> tokens = TOVA_TRY(typesetter.tokens_of(text, meter.path()));
    TOVA_TRY(painter.draw_text_tokens(tokens));
  }
  return surface;
}

TextImage rasterize_text_or_blank(const FontRegistry& registry, const TextStyle& style,
                                  std::string_view text) {
  return image_or_blank(render_native_text(registry, style, text));
}

RgbaImage text_surface_or_blank(i64 width, i64 height) {
  return image_or_blank(new_surface(width, height));
}

}  // namespace tova
