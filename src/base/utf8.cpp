/*
 * Decodes and encodes UTF-8 one character at a time over views that shrink from the front. A
 * single strict decoder underlies validation, counting, trimming, conversion and cutting by
 * characters; its failures become U+FFFD except in validation, which stops at the first. Each step
 * takes at least one byte, so the loops end on malformed input too.
 */
#include "base/utf8.h"

#include <bit>
#include <optional>

namespace tova {
namespace {

constexpr bool is_continuation(char byte) { return (byte & 0xC0) == 0x80; }

// Takes one character, or one byte when no valid character starts the text.
std::optional<char32_t> pop_valid_character(std::string_view& text) {
  const auto lead = static_cast<u8>(text.front());
  // Only the lead goes before the checks, so after a failure the next call starts at the following
  // byte: a lone E3 81 reads as two invalid bytes.
  text.remove_prefix(1);
  if (lead < 0x80) return lead;

  // The lead's high ones count the whole sequence: E3 has three, so two bytes trail. A stray
  // continuation byte gives 0 and is refused.
  const auto trailing = static_cast<size_t>(std::countl_one(lead) - 1);
  if (trailing < 1 || trailing > 3 || text.size() < trailing) return std::nullopt;
  char32_t character = lead & (0x3F >> trailing);
  for (const char byte : text.substr(0, trailing)) {
    if (!is_continuation(byte)) return std::nullopt;
    character = character << 6 | (byte & 0x3F);
  }
  // Refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
  if (character < kSmallest[trailing] || character > 0x10FFFF || surrogate) return std::nullopt;
  text.remove_prefix(trailing);
  return character;
}

}  // namespace

char32_t pop_character(std::string_view& text) {
  return pop_valid_character(text).value_or(kReplacementCharacter);
}

void append_utf8(std::string& text, char32_t character) {
  // U+3042 has two trailing bytes and becomes E3 81 82. Surrogates and values above U+10FFFF are
  // not checked here.
  const int trailing = (character >= 0x80) + (character >= 0x800) + (character >= 0x10000);
  constexpr char32_t kLeadMarks[] = {0x00, 0xC0, 0xE0, 0xF0};
  text += static_cast<char>(kLeadMarks[trailing] | character >> (6 * trailing));
  for (int i = trailing - 1; i >= 0; --i) {
    text += static_cast<char>(0x80 | (character >> (6 * i) & 0x3F));
  }
}

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    // The optional tells a genuine U+FFFD in the text from a decoding failure.
    if (!pop_valid_character(text)) return false;
  }
  return true;
}

std::string repair_utf8(std::string_view text) { return to_utf8(to_utf32(text)); }

std::u32string to_utf32(std::string_view text) {
  std::u32string out;
  while (!text.empty()) out += pop_character(text);
  return out;
}

std::string to_utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t character : text) append_utf8(out, character);
  return out;
}

size_t count_characters(std::string_view text) {
  size_t count = 0;
  for (; !text.empty(); ++count) pop_character(text);
  return count;
}

std::string_view cut_to_bytes(std::string_view text, size_t max_bytes) {
  // Past this test `text[max_bytes]` is in bounds; it is the first byte left out, and while it is
  // a continuation the cut would split a character.
  if (text.size() <= max_bytes) return text;
  while (max_bytes > 0 && is_continuation(text[max_bytes])) --max_bytes;
  return text.substr(0, max_bytes);
}

std::string_view cut_to_characters(std::string_view text, size_t max_characters) {
  std::string_view rest = text;
  for (; max_characters > 0 && !rest.empty(); --max_characters) pop_character(rest);
  return text.substr(0, text.size() - rest.size());
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == ' ' || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim(std::string_view text) {
  const char* first = nullptr;
  const char* last = nullptr;
  while (!text.empty()) {
    const char* const start = text.data();
    if (is_white_space(pop_character(text))) continue;
    if (first == nullptr) first = start;
    // Moves only past characters that are not white space, so inner spaces stay and trailing ones
    // drop; blank text leaves both pointers null, an empty view.
    last = text.data();
  }
  return {first, last};
}

}  // namespace tova
