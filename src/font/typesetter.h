// A registry at one size: which font draws what, and how far each token moves the pen. Measuring
// and drawing both go by it.
#pragma once

#include <string>
#include <vector>

#include "font/text_render.h"
#include "font/tokens.h"

namespace tova {

// In the order that a growing text can pass through them.
enum class TextPath : u8 {
  Native,     // the bitmap font has every character
  TrueType,   // the face sets whole lines
  Tokenized,  // there are escapes, and each glyph comes from whichever has it
};

class Typesetter {
 public:
  Typesetter(const FontRegistry& registry, u16 size);

  const FontRegistry& registry() const { return registry_; }
  i32 line_height() const { return line_height_; }
  u32 pixel_size() const { return pixel_size_; }  // of the TrueType face
  i32 ascent() const;
  u32 strip_glyph_size() const;  // needs a strip

  TextPath path_for(std::string_view text) const;
  Result<std::vector<TextToken>> tokens_of(std::string_view text, TextPath path) const;

  Result<i64> advance_of(TextToken token) const;
  Result<SharedGlyph> render_glyph_with_fallback(char32_t character) const;

 private:
  std::optional<u32> native_glyph(char32_t character) const;

  const FontRegistry& registry_;
  const NativeFont* font_;
  u16 size_;
  i32 line_height_;
  u32 pixel_size_;
};

// Measures a text as it grows, so that wrapping takes time in proportion to its length.
class TextMeter {
 public:
  explicit TextMeter(const Typesetter& typesetter) : typesetter_(typesetter) {}

  // The piece must not end inside a display unit.
  void append(std::string_view piece);

  TextPath path() const { return path_; }
  const std::optional<Error>& failure() const { return failure_; }
  i64 width() const { return tally_.widest_with_current(); }
  i64 height() const;

  // On failure, a warning and nothing.
  TextExtent extent() const;

 private:
  struct Tally {
    i64 widest_with_current() const;
    void break_line() { *this = {widest_with_current(), lines + 1}; }

    i64 widest = 0;
    i64 lines = 1;
    i64 pen = 0;
    float fractional_pen = 0;  // the TrueType path's
  };

  Result<> count(std::string_view piece);

  const Typesetter& typesetter_;
  std::string text_;
  TextPath path_ = TextPath::Native;
  Tally tally_;
  std::optional<Error> failure_;
  mutable bool warned_ = false;
};

}  // namespace tova
