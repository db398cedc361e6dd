/*
 * Draws one glyph onto an RGBA surface in passes over the same coverage. The outline or shadow
 * goes down first, and the glyph follows in the text colour, inset so that an outline surrounds it
 * evenly. Colours are turned once into the byte order of the pixels, and each pass clips itself to
 * the surface, so a glyph may lie partly or wholly outside it.
 */
#include "font/glyph_blit.h"

#include <algorithm>

#include "base/byte_io.h"

namespace tova {
namespace {

struct Offset {
  int x;
  int y;
};

// The four direct neighbours of (1, 1), where the glyph lands with this effect.
constexpr Offset kOutline[] = {{1, 0}, {0, 1}, {2, 1}, {1, 2}};
// The twelve cells at most two steps, along rows and columns, from (2, 2), which is why the inset
// is 2 here.
constexpr Offset kThickOutline[] = {{2, 0}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2},
                                    {3, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {2, 4}};

constexpr u32 kAlphaMask = 0xFF000000;

// 0xAARRGGBB as the word that a pixel's four bytes read as.
constexpr u32 to_pixel(u32 colour) {
  // Red and blue change places: 0xFF112233 becomes 0xFF332211, stored as the bytes 11 22 33 FF.
  return (colour & 0xFF00FF00) | (colour >> 16 & 0xFF) | (colour & 0xFF) << 16;
}

// Two channels at a time; neither sum can carry into the other.
constexpr u32 mix(u32 source, u32 target, u32 weight) {
  constexpr u32 kPair = 0x00FF00FF;
  // The two weights add up to 255, so a channel's sum is at most 255 * 255 = 65025 and fits its 16
  // bits.
  const u32 even = (source & kPair) * weight + (target & kPair) * (255 - weight);
  const u32 odd = (source >> 8 & kPair) * weight + (target >> 8 & kPair) * (255 - weight);
  return (even >> 8 & kPair) | (odd & ~kPair);
}

// Gives each covered pixel the value `rule(pixel, weight)`. Every pixel is stored, covered or not,
// so that the loop has no branch and vectorises.
template <typename Rule>
void draw_pass(RgbaImage& surface, const GlyphBitmap& glyph, i64 x, i64 y, Rule rule) {
  const i64 left = std::max<i64>(x, 0);
  const i64 columns = std::min<i64>(x + glyph.stride, surface.width) - left;
  // A glyph of stride 0 always stops here, before the division by the stride below.
  if (columns <= 0) return;
  const i64 bottom = std::min<i64>(y + std::ssize(glyph.coverage) / glyph.stride, surface.height);
  u8* const pixels = surface.pixels.edit().data();
  for (i64 row = std::max<i64>(y, 0); row < bottom; ++row) {
    const u8* __restrict from = glyph.coverage.data() + (row - y) * glyph.stride + (left - x);
    u8* __restrict to = pixels + static_cast<size_t>(row * surface.width + left) * kBytesPerPixel;
    for (size_t column = 0; column < static_cast<size_t>(columns); ++column) {
      const u32 old = load_le<u32>(to + column * kBytesPerPixel);
      // Coverage 1 to 64 becomes weight 3 to 255. Coverage 0 wraps to 255 as well, but its result
      // is dropped by the store below.
      const u32 drawn = rule(old, (from[column] * 4u - 1) & 0xFF);
      store_le(to + column * kBytesPerPixel, from[column] != 0 ? drawn : old);
    }
  }
}

}  // namespace

void blit_glyph_coverage(RgbaImage& surface, const GlyphBitmap& glyph, i64 x, i64 y,
                         const TextStyle& style, u16 effect, FontMode mode) {
  const u32 ink = to_pixel(style.text_colour);
  const u32 edge = to_pixel(style.effect_colour);
  const auto outline = [&](std::span<const Offset> offsets) {
    for (const Offset by : offsets) {
      // The passes combine by OR, so their order does not matter and none can lower the alpha that
      // another has set.
      draw_pass(surface, glyph, x + by.x, y + by.y,
                [edge](u32 pixel, u32 weight) { return pixel | edge | weight << 24; });
    }
  };

  int inset = 1;
  if (effect == text_effect::kOutline) {
    outline(kOutline);
  } else if (effect == text_effect::kShadow) {
    draw_pass(surface, glyph, x + 2, y + 2,
              [edge](u32, u32 weight) { return edge | weight << 24; });
  } else if (effect == text_effect::kThickOutline && mode != FontMode::Standard) {
    outline(kThickOutline);
    inset = 2;
  } else if (effect != text_effect::kNone) {
    // The thick outline in Standard mode ends here too, with nothing drawn.
    return;
  }
  draw_pass(surface, glyph, x + inset, y + inset, [ink](u32 pixel, u32 weight) {
    const u32 mixed = mix(ink | kAlphaMask, pixel, weight);
    // Over a pixel with no alpha there is no colour to mix with, so the ink goes in whole and the
    // weight becomes its alpha.
    const bool replaces = (weight == 255) | ((pixel & kAlphaMask) == 0);
    return replaces ? ink | weight << 24 : mixed;
  });
}

}  // namespace tova
