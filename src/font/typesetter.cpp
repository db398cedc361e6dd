/*
 * Decides what draws each character of a text at one size, a bitmap font, a TrueType face or a
 * strip of extended glyphs, and adds up how far the text moves the pen. A path is chosen for the
 * text first, then the text is split into tokens for that path, and each token yields an advance.
 * The meter runs these steps on each appended piece and keeps a tally of the pen, the widest line
 * and the line count. The first failure is kept and ends the counting.
 */
#include "font/typesetter.h"

#include <cmath>

#include "base/arithmetic.h"
#include "base/log.h"
#include "base/utf8.h"
#include "font/native_font.h"
#include "font/truetype_face.h"

namespace tova {
namespace {

using Kind = TextToken::Kind;

constexpr u32 kStripGlyphGap = 2;  // measured, but not drawn

// In single precision, so a line can come out one pixel short of the size.
i32 at_size(const NativeFont& font, i32 metric, u16 size) {
  return trunc_sat(static_cast<float>(metric) * font.scale_for(size));
}

}  // namespace

// Without a native font the line height is the size itself. In Localized mode the face is set half
// as large again, rounded down: size 15 gives 45 / 2 = 22 pixels.
Typesetter::Typesetter(const FontRegistry& registry, u16 size)
    : registry_(registry),
      font_(active_native_font(registry, size)),
      size_(size),
      line_height_(font_ != nullptr ? at_size(*font_, font_->cell_height(), size) : size),
      pixel_size_(registry.font_mode == FontMode::Localized ? size * 3u / 2 : size) {}

i32 Typesetter::ascent() const {
  return font_ != nullptr ? at_size(*font_, font_->ascent(), size_)
                          : trunc_sat(registry_.face->ascent(pixel_size_));
}

u32 Typesetter::strip_glyph_size() const {
  const auto cell = static_cast<float>(registry_.strip->height);
  return trunc_sat<u32>(static_cast<float>(size_) / cell * cell);
}

// Empty both when there is no native font and when the font lacks the character, so callers fall
// back to the face either way.
std::optional<u32> Typesetter::native_glyph(char32_t character) const {
  return font_ != nullptr ? font_->native_glyph_index(character) : std::nullopt;
}

TextPath Typesetter::path_for(std::string_view text) const {
  if (needs_markup_parse(registry_.font_mode, text)) return TextPath::Tokenized;
  if (font_ == nullptr) return TextPath::TrueType;
  while (!text.empty()) {
    // Only glyphs are looked up: a space or newline never sends a text to the face, but one
    // missing glyph sends all of it.
    const TextToken token = plain_token(pop_character(text));
    if (token.kind == Kind::Glyph && !native_glyph(token.value)) return TextPath::TrueType;
  }
  return TextPath::Native;
}

Result<std::vector<TextToken>> Typesetter::tokens_of(std::string_view text, TextPath path) const {
  if (path == TextPath::Tokenized) {
    const auto bytes = encode_text(registry_.encoding, text);
    if (!bytes) return fail("text cannot be encoded for the native font parser");
    return tokenize_native_text(*bytes, registry_.encoding, registry_.font_mode);
  }
  std::vector<TextToken> tokens;
  while (!text.empty()) tokens.push_back(plain_token(pop_character(text)));
  return tokens;
}

Result<i64> Typesetter::advance_of(TextToken token) const {
  switch (token.kind) {
    case Kind::Glyph: {
      const auto glyph = native_glyph(token.value);
      return TOVA_TRY(glyph ? font_->scaled_glyph_metrics(*glyph, size_, registry_.font_mode)
                            : registry_.face->glyph_metrics(token.value, pixel_size_))
          .advance_x;
    }
    // Half a line, rounded down: a line height of 15 gives 7.
    case Kind::Space: return line_height_ >> 1;
    case Kind::FullWidthSpace: return line_height_;
    case Kind::ExtendedGlyph:
      if (!registry_.strip) return fail("extended glyph requested without a loaded strip");
      return strip_glyph_size() + kStripGlyphGap;
    case Kind::Newline:
    case Kind::Tag: break;
  }
  return 0;
}

Result<SharedGlyph> Typesetter::render_glyph_with_fallback(char32_t character) const {
  const auto glyph = native_glyph(character);
  return glyph ? font_->rescale_native_glyph(*glyph, size_, registry_.font_mode)
               : registry_.face->rasterize_outline_native(character, pixel_size_);
}

i64 TextMeter::Tally::widest_with_current() const {
  // The fractional pen is rounded up only here, not per character, so 10.2 counts as 11 and the
  // line is never reported narrower than it is.
  return std::max({widest, pen, i64{trunc_sat<u32>(std::ceil(fractional_pen))}});
}

void TextMeter::append(std::string_view piece) {
  text_ += piece;
  // The path only ever rises. The tally so far was counted with the old path's metrics, so it is
  // dropped and the whole text counted again, which can happen at most twice.
  if (const TextPath path = typesetter_.path_for(piece); path > path_) {
    path_ = path;
    tally_ = {};
    piece = text_;
  }
  if (failure_) return;
  if (auto counted = count(piece); !counted) failure_ = std::move(counted.error());
}

Result<> TextMeter::count(std::string_view piece) {
  if (path_ == TextPath::TrueType) {
    const TrueTypeFace& face = *typesetter_.registry().face;
    while (!piece.empty()) {
      const char32_t character = pop_character(piece);
      if (plain_token(character).kind == Kind::Newline) {
        tally_.break_line();
      } else {
        tally_.fractional_pen += face.advance(character, typesetter_.pixel_size());
      }
    }
    return {};
  }
  const std::vector<TextToken> tokens = TOVA_TRY(typesetter_.tokens_of(piece, path_));
  for (const TextToken token : tokens) {
    if (token.kind == Kind::Newline) tally_.break_line();
    const Result<i64> advance = typesetter_.advance_of(token);
    // Elsewhere a glyph without metrics just counts as zero wide.
    if (!advance && path_ == TextPath::Tokenized) return tl::unexpected(advance.error());
    tally_.pen += advance.value_or(0);
  }
  return {};
}

i64 TextMeter::height() const {
  // Before any text arrives path_ is still Native, even with no native font, so an empty text asks
  // for its path afresh.
  const bool by_face = (text_.empty() ? typesetter_.path_for("") : path_) == TextPath::TrueType;
  return tally_.lines * (by_face ? i64{typesetter_.pixel_size()} : typesetter_.line_height());
}

TextExtent TextMeter::extent() const {
  if (!failure_) return {saturate<u32>(width()), saturate<u32>(height())};
  // Callers may ask for the extent repeatedly, so each meter warns once.
  if (!std::exchange(warned_, true)) {
    TOVA_WARN(kFontLog, "QEL text measurement rejected encoded input: {}", *failure_);
  }
  return {};
}

}  // namespace tova
