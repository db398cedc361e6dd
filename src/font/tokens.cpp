/*
 * Cuts a text into pieces in two separate ways. The Tokenizer walks bytes in the game's encoding
 * and gives what is to be drawn, failing at the first malformed character or escape.
 * `prepare_native_text` walks decoded characters and gives the units for breaking and revealing;
 * it has no failure, and an unfinished escape simply ends with the text. Both hold the rules for
 * how far an escape reaches, so a change to one has to be made in the other.
 */
#include "font/tokens.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/utf8.h"

namespace tova {
namespace {

using Kind = TextToken::Kind;

constexpr size_t kMaxTagBytes = 259;
constexpr size_t kMaxTagBytesMultiSize = 267;

size_t character_length(u8 lead, TextEncoding encoding) {
  // Each threshold that the lead byte reaches adds one: 0xE3 passes two of the three and gives 3
  // bytes.
  if (encoding == TextEncoding::Utf8) return 1u + (lead >= 0xC0) + (lead >= 0xE0) + (lead >= 0xF0);
  if (encoding == TextEncoding::Gbk) return lead >= 0x81 && lead <= 0xFE ? 2 : 1;
  // The bytes between the two ranges are single-byte katakana: 0xB1 gives 1.
  return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
}

std::string_view take_digits(std::string_view& text) {
  const std::string_view digits = text.substr(0, text.find_first_not_of("0123456789"));
  text.remove_prefix(digits.size());
  return digits;
}

struct Tokenizer {
  // A NUL ends the text even when bytes follow it.
  bool at_end() const { return rest.empty() || rest.front() == '\0'; }

  Result<char32_t> take_character() {
    // Reads the first byte unchecked, so each caller makes sure beforehand that the text is not at
    // its end.
    const NativeChar next = TOVA_TRY(decode_native_char(as_byte_span(rest), encoding));
    rest.remove_prefix(next.length);
    return next.character;
  }

  Result<TextToken> take_extended_glyph() {
    u32 cell = 0;
    if (multi_size) {
      // "%12" gives 1 * 10 + 2 = 12. With no digit the cell is 0 and the next character is left
      // alone.
      for (const char digit : take_digits(rest)) cell = cell * 10 + static_cast<u32>(digit - '0');
    } else {
      if (at_end()) return fail("unterminated native extended glyph escape");
      // The cell comes from the raw byte, '3' giving 3 and 'A' giving 17; the whole character is
      // dropped afterwards, even if it has two bytes.
      cell = u32{static_cast<u8>(rest.front())} - '0';
      TOVA_TRY(take_character());
    }
    return TextToken{Kind::ExtendedGlyph, cell};
  }

  Result<TextToken> take_tag() {
    const std::string_view body = rest.substr(0, rest.find('>'));
    // The sizes are equal only when no '>' was found. A NUL before the '>' counts as the end of
    // the text.
    if (body.size() == rest.size() || until_nul(body) != body) {
      return fail("unterminated native font tag");
    }
    if (body.size() > (multi_size ? kMaxTagBytesMultiSize : kMaxTagBytes)) {
      return fail("native font tag exceeds its scratch buffer");
    }
    rest.remove_prefix(body.size() + 1);
    return TextToken{body == "br" || body == "BR" ? Kind::Newline : Kind::Tag};
  }

  Result<TextToken> take_token() {
    const char32_t character = TOVA_TRY(take_character());
    if (character == '<') return take_tag();
    if (character == '%') return take_extended_glyph();
    if (character != '\\' || !multi_size) return plain_token(character);
    if (at_end()) return fail("unterminated native font escape");
    const char32_t literal = TOVA_TRY(take_character());
    // Skips `plain_token`, so an escaped space or line feed stays a glyph.
    return TextToken{Kind::Glyph, literal};
  }

  std::string_view rest;
  TextEncoding encoding;
  bool multi_size;
};

// Takes what belongs to the same unit as the character just taken.
void take_escape_tail(char32_t first, FontMode mode, std::string_view& text) {
  const bool multi_size = mode == FontMode::MultiSize;
  // Also keeps `size() - 1` below from wrapping.
  if (text.empty()) return;
  if (first == '<') {
    // Without a '>' the search gives npos and the minimum takes the whole rest. For "b>x" it is
    // min(1, 2) + 1 = 2, which leaves "x".
    text.remove_prefix(std::min(text.find('>'), text.size() - 1) + 1);
  } else if (first == '%' && multi_size) {
    take_digits(text);
  } else if (first == '%' || (first == '\\' && multi_size)) {
    pop_character(text);
  }
}

}  // namespace

bool needs_markup_parse(FontMode mode, std::string_view text) {
  return mode != FontMode::Localized &&
         text.find_first_of(mode == FontMode::MultiSize ? "<%\\" : "<%") != std::string_view::npos;
}

TextToken plain_token(char32_t character) {
  switch (character) {
    case '\n':
    case '\r': return {Kind::Newline};
    case ' ': return {Kind::Space};
    case kIdeographicSpace: return {Kind::FullWidthSpace};
    default: return {Kind::Glyph, character};
  }
}

Result<NativeChar> decode_native_char(ByteSpan bytes, TextEncoding encoding) {
  const size_t length = character_length(bytes.front(), encoding);
  if (length > bytes.size()) return fail("truncated native Shift-JIS character");
  const auto text = decode_text(encoding, bytes.first(length));
  if (!text) return fail("native font text is invalid in the configured code page");
  if (text->empty()) return fail("native font text contains an empty character");
  std::string_view rest = *text;
  const char32_t character = pop_character(rest);
  // The bytes were taken as one character but decoded to several.
  if (!rest.empty()) return fail("native font code page does not match the byte parser");
  return NativeChar{character, length};
}

Result<std::vector<TextToken>> tokenize_native_text(ByteSpan bytes, TextEncoding encoding,
                                                    FontMode mode) {
  Tokenizer tokenizer{as_chars(bytes), encoding, mode == FontMode::MultiSize};
  std::vector<TextToken> tokens;
  while (!tokenizer.at_end()) tokens.push_back(TOVA_TRY(tokenizer.take_token()));
  return tokens;
}

std::vector<TextUnit> prepare_native_text(FontMode mode, std::string_view text) {
  const bool marked_up = needs_markup_parse(mode, text);
  std::vector<TextUnit> units;
  while (!text.empty()) {
    const char* const start = text.data();
    const char32_t first = pop_character(text);
    if (marked_up) take_escape_tail(first, mode, text);
    // The unit spans from `start` to wherever the tail ended: in the newer dialect "%12a" gives
    // "%12" and "a". Only tags are invisible, and only where markup is parsed at all.
    units.push_back({{start, text.data()}, !marked_up || first != '<'});
  }
  return units;
}

}  // namespace tova
