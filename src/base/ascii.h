// Text operations that know only ASCII, whatever the locale. Bytes above 0x7F pass through
// untouched, so they are safe on UTF-8.
#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace tova {

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
constexpr bool is_ascii_letter(char c) { return ascii_lower(c) >= 'a' && ascii_lower(c) <= 'z'; }

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

bool equals_ignoring_case(std::string_view a, std::string_view b);
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);
bool ends_with_ignoring_case(std::string_view text, std::string_view suffix);

std::string_view trim_ascii(std::string_view text);

// The pieces between separators, empty ones included; always at least one. They are found as the
// loop comes to them, so a text of a million separators costs no memory.
class SplitPieces {
 public:
  struct End {};

  class Iterator {
   public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    Iterator(std::string_view text, char separator) : rest_(text), separator_(separator) {
      ++*this;
    }

    std::string_view operator*() const { return piece_; }
    Iterator& operator++() {
      if (last_) {
        done_ = true;
      } else {
        const size_t end = rest_.find(separator_);
        piece_ = rest_.substr(0, end);
        last_ = end == std::string_view::npos;
        rest_.remove_prefix(last_ ? rest_.size() : end + 1);
      }
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(End /*end*/) const { return done_; }

   private:
    std::string_view rest_, piece_;
    char separator_ = 0;
    bool last_ = false, done_ = false;
  };

  SplitPieces(std::string_view text, char separator) : text_(text), separator_(separator) {}

  Iterator begin() const { return {text_, separator_}; }
  static End end() { return {}; }
  std::string_view front() const { return *begin(); }

 private:
  std::string_view text_;
  char separator_;
};

inline SplitPieces split(std::string_view text, char separator) { return {text, separator}; }

// The text before its first NUL.
constexpr std::string_view until_nul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

// A number's text past its optional plus sign, which the standard reader does not take; a plus
// before a minus stays, so that the number is refused.
constexpr std::string_view past_plus_sign(std::string_view text) {
  return text.starts_with('+') && !text.starts_with("+-") ? text.substr(1) : text;
}

// The whole text as a number with an optional sign. Spaces and overflow give nothing.
template <std::integral T>
std::optional<T> parse_integer(std::string_view text, int base = 10) {
  text = past_plus_sign(text);
  T value{};
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

}  // namespace tova
