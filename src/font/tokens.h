// The renderer's own escapes: tags, "%" for a symbol of the extended strip and, in the newer
// dialect, a backslash before a character that is meant literally.
#pragma once

#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/text_encoding.h"
#include "font/glyph.h"

namespace tova {

struct TextToken {
  enum class Kind : u8 { Glyph, Space, FullWidthSpace, Newline, ExtendedGlyph, Tag };

  Kind kind = Kind::Glyph;
  u32 value = 0;  // the character, or the cell of the strip

  bool operator==(const TextToken&) const = default;
};

// The smallest piece that a line can be broken at or revealed by.
struct TextUnit {
  std::string_view text;
  bool visible = true;

  bool operator==(const TextUnit&) const = default;
};

struct NativeChar {
  char32_t character = 0;
  size_t length = 0;
};

bool needs_markup_parse(FontMode mode, std::string_view text);

// The token of a character that is no escape.
TextToken plain_token(char32_t character);

// The first character of bytes that are not empty.
Result<NativeChar> decode_native_char(ByteSpan bytes, TextEncoding encoding);

// Works on the game's code page, as "%" takes the first byte of the character after it.
Result<std::vector<TextToken>> tokenize_native_text(ByteSpan bytes, TextEncoding encoding,
                                                    FontMode mode);

// The units point into `text`.
std::vector<TextUnit> prepare_native_text(FontMode mode, std::string_view text);

}  // namespace tova
