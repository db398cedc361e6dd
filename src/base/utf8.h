// Every text inside the engine is UTF-8 in a std::string. These read and cut it by character, and
// stay in bounds on invalid input.
#pragma once

#include <string>
#include <string_view>

#include "base/types.h"

namespace tova {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Takes the first character off a non-empty text. An invalid byte reads as U+FFFD.
char32_t pop_character(std::string_view& text);

void append_utf8(std::string& text, char32_t character);

bool is_valid_utf8(std::string_view text);

// The text with each invalid byte replaced by U+FFFD.
std::string repair_utf8(std::string_view text);

std::u32string to_utf32(std::string_view text);
std::string to_utf8(std::u32string_view text);

size_t count_characters(std::string_view text);

// The longest prefix of whole characters within `max_bytes`.
std::string_view cut_to_bytes(std::string_view text, size_t max_bytes);

// The first `max_characters` characters.
std::string_view cut_to_characters(std::string_view text, size_t max_characters);

// Unicode white space, the ideographic space included.
bool is_white_space(char32_t character);
std::string_view trim(std::string_view text);

}  // namespace tova
