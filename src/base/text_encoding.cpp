/*
 * Converts text to and from UTF-8, with Shift-JIS, GBK and UTF-16 on the other side. The strict
 * and the lossy decoder share decode, and OnInvalid tells each step whether bad input ends the
 * work with nullopt or is replaced. Code page text passes through UTF-16 in both directions, so
 * the surrogate handling serves it too. The strict functions turn a nullopt into an error that
 * names the encoding.
 */
#include "base/text_encoding.h"

#include <algorithm>
#include <optional>

#include "base/code_page.h"
#include "base/utf8.h"

namespace tova {
namespace {

enum class OnInvalid { Fail, Replace };
enum class ByteOrder { Little, Big };

bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<u8>(c) < 0x80; });
}

std::string_view encoding_name(TextEncoding encoding) {
  // The enum's value is the index, so the order here must follow TextEncoding.
  constexpr std::string_view kNames[] = {"Shift-JIS", "GBK", "UTF-8"};
  return kNames[static_cast<size_t>(encoding)];
}

constexpr bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Replacing writes U+FFFD for each unpaired surrogate.
std::optional<std::string> utf16_to_utf8(std::u16string_view units, OnInvalid on_invalid) {
  std::string text;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t character = units[i];
    if (is_high_surrogate(character) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10 | 0x200) = 0x1F600. The
      // ++i consumes the second half.
      character = 0x10000 + ((character - 0xD800) << 10 | (units[++i] - 0xDC00));
    } else if (is_high_surrogate(character) || is_low_surrogate(character)) {
      if (on_invalid == OnInvalid::Fail) return std::nullopt;
      character = kReplacementCharacter;
    }
    append_utf8(text, character);
  }
  return text;
}

// As above, from bytes; an odd last byte is invalid too.
std::optional<std::string> utf16_to_utf8(std::string_view bytes, ByteOrder order,
                                         OnInvalid on_invalid) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    const auto first = static_cast<u8>(bytes[2 * i]);
    const auto second = static_cast<u8>(bytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(order == ByteOrder::Little ? first | second << 8
                                                                : first << 8 | second);
  }
  auto text = utf16_to_utf8(units, on_invalid);
  // The halved size above left an odd last byte out, so it is dealt with only here.
  if (!text || bytes.size() % 2 == 0) return text;
  if (on_invalid == OnInvalid::Fail) return std::nullopt;
  append_utf8(*text, kReplacementCharacter);
  return text;
}

// From text that is valid UTF-8.
std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string units;
  while (!text.empty()) {
    const char32_t character = pop_character(text);
    if (character < 0x10000) {
      units += static_cast<char16_t>(character);
    } else {
      // The reverse of the joining above: 0x1F600 less 0x10000 is 0xF600, which splits into 0x3D
      // and 0x200 and gives D83D DE00.
      units += static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
    }
  }
  return units;
}

// The first byte of each two-byte character; the other bytes above 0x7F stand alone.
bool is_lead_byte(CodePage page, u8 byte) {
  if (page == CodePage::Japanese)
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
  return byte >= 0x81 && byte != 0xFF;
}

// Replacing writes U+FFFD for each byte that starts no valid character, and goes on after it.
std::optional<std::string> code_page_to_utf8(CodePage page, std::string_view bytes,
                                             OnInvalid on_invalid) {
  if (const auto units = code_page_to_utf16(page, bytes)) return utf16_to_utf8(*units, on_invalid);
  if (on_invalid == OnInvalid::Fail) return std::nullopt;
  // Only a damaged text comes here, so converting one character at a time is fast enough.
  std::string text;
  while (!bytes.empty()) {
    // A lead byte at the very end has no partner and is tried alone.
    const size_t size = is_lead_byte(page, static_cast<u8>(bytes[0])) && bytes.size() > 1 ? 2 : 1;
    if (const auto units = code_page_to_utf16(page, bytes.substr(0, size))) {
      text += utf16_to_utf8(*units, OnInvalid::Replace).value_or("");
      bytes.remove_prefix(size);
    } else {
      append_utf8(text, kReplacementCharacter);
      // Only the first byte is given up, since the one after it may begin a valid character.
      bytes.remove_prefix(1);
    }
  }
  return text;
}

std::optional<std::string> decode(TextEncoding encoding, std::string_view bytes,
                                  OnInvalid on_invalid) {
  // Pure ASCII is returned unchanged, whatever the encoding.
  if (is_ascii(bytes)) return std::string(bytes);
  // A byte order mark outranks the encoding that the caller names, and is left out of the result.
  if (bytes.starts_with("\xFF\xFE"))
    return utf16_to_utf8(bytes.substr(2), ByteOrder::Little, on_invalid);
  if (bytes.starts_with("\xFE\xFF"))
    return utf16_to_utf8(bytes.substr(2), ByteOrder::Big, on_invalid);
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    encoding = TextEncoding::Utf8;
  }
  switch (encoding) {
    case TextEncoding::ShiftJis: return code_page_to_utf8(CodePage::Japanese, bytes, on_invalid);
    case TextEncoding::Gbk:
      return code_page_to_utf8(CodePage::SimplifiedChinese, bytes, on_invalid);
    case TextEncoding::Utf8: break;
  }
  if (is_valid_utf8(bytes)) return std::string(bytes);
  if (on_invalid == OnInvalid::Replace) return repair_utf8(bytes);
  return std::nullopt;
}

}  // namespace

std::string_view language_name(TextLanguage language) {
  constexpr std::string_view kNames[] = {"jp", "cn", "tc"};
  return kNames[static_cast<size_t>(language)];
}

Result<std::string> decode_text(TextEncoding encoding, ByteSpan bytes) {
  auto text = decode(encoding, as_chars(bytes), OnInvalid::Fail);
  if (!text) return fail("text is not valid {}", encoding_name(encoding));
  return std::move(*text);
}

std::string decode_text_lossy(TextEncoding encoding, ByteSpan bytes) {
  // With Replace every path of decode gives a text, so value_or only unwraps the optional.
  return decode(encoding, as_chars(bytes), OnInvalid::Replace).value_or("");
}

Result<Bytes> encode_text(TextEncoding encoding, std::string_view text) {
  if (encoding == TextEncoding::Utf8 || is_ascii(text)) return Bytes(text.begin(), text.end());
  const CodePage page =
      encoding == TextEncoding::Gbk ? CodePage::SimplifiedChinese : CodePage::Japanese;
  // utf8_to_utf16 relies on valid input, so validity is settled first. Invalid text and text that
  // the code page conversion refuses end in the same error.
  const auto bytes =
      is_valid_utf8(text) ? utf16_to_code_page(page, utf8_to_utf16(text)) : std::nullopt;
  if (!bytes) return fail("text cannot be encoded as {}", encoding_name(encoding));
  return Bytes(bytes->begin(), bytes->end());
}

std::string decode_utf16_lossy(ByteSpan bytes) {
  // Rounds down to whole units: of 5 bytes 4 are read, and the odd one is dropped without a
  // U+FFFD. The bytes are taken as little-endian, and no byte order mark is looked for.
  const std::string_view units = as_chars(bytes.first(bytes.size() / 2 * 2));
  return utf16_to_utf8(units, ByteOrder::Little, OnInvalid::Replace).value_or("");
}

#ifdef _WIN32
std::string decode_wide_lossy(std::wstring_view units) {
  // On Windows wchar_t is a two-byte unit in little-endian order, which is what decode_utf16_lossy
  // reads.
  return decode_utf16_lossy({reinterpret_cast<const u8*>(units.data()), units.size() * 2});
}
#endif

// Writes little-endian units with no byte order mark and no terminator: U+3042 becomes 42 30. The
// text must be valid UTF-8.
Bytes encode_utf16(std::string_view text) {
  Bytes bytes;
  for (const char16_t unit : utf8_to_utf16(text)) {
    bytes.push_back(static_cast<u8>(unit & 0xFF));
    bytes.push_back(static_cast<u8>(unit >> 8));
  }
  return bytes;
}

}  // namespace tova
