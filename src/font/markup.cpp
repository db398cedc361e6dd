/*
 * Takes the inline tags out of a script text and reads the font size that a leading tag may ask
 * for. `strip_text_markup` walks from one bracket pair to the next, and `is_markup_tag` decides
 * whether the pair goes or stays.
 */
#include "font/markup.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/utf8.h"

namespace tova {
namespace {

constexpr auto kNotFound = std::string_view::npos;

// Takes both "<s24>" and "size=24" as one word among others, as in "<font size=24>". The last
// number that parses wins, and 0 is raised to 1.
std::optional<u16> leading_size(std::string_view text) {
  const size_t close = text.find('>');
  if (!text.starts_with('<') || close == kNotFound) return std::nullopt;
  std::optional<u16> size;
  const auto read_after = [&size](std::string_view prefix, std::string_view word) {
    if (!word.starts_with(prefix)) return;
    if (const auto number = parse_integer<u16>(word.substr(prefix.size()))) {
      size = std::max<u16>(*number, 1);
    }
  };
  std::string_view body = text.substr(1, close - 1);
  read_after("s", body);
  while (!body.empty()) {
    const std::string_view word = body.substr(0, body.find_first_of(" ,;"));
    read_after("size=", word);
    body.remove_prefix(std::min(word.size() + 1, body.size()));
  }
  return size;
}

}  // namespace

bool is_markup_tag(std::string_view body) {
  body = trim(body);
  while (body.starts_with('/')) body.remove_prefix(1);
  const std::string name = ascii_lower(body);
  if (name.empty()) return true;
  // "d" and "d12" are tags, "dog" is not.
  if (name.front() == 'd') return std::all_of(name.begin() + 1, name.end(), is_ascii_digit);
  // These are prefixes, not whole names, so "size=20" goes by its "s".
  constexpr std::string_view kPrefixes[] = {"s", "color", "font", "ruby", "r="};
  return std::ranges::any_of(kPrefixes, [&](auto prefix) { return name.starts_with(prefix); });
}

StrippedText strip_text_markup(std::string_view text) {
  StrippedText stripped{{}, leading_size(text)};
  for (;;) {
    const size_t open = text.find('<');
    const size_t close = text.find('>', open);
    // Reached also when there is no '<', since a search from `npos` finds nothing. An unclosed '<'
    // stays in the text with all that follows it.
    if (close == kNotFound) break;
    const std::string_view body = text.substr(open + 1, close - open - 1);
    const bool is_break = body == "br";
    // "a<br>b<x>c" becomes "a", a line feed, then "b<x>c": a tag is cut at its '<', while an
    // unknown pair is copied through its '>'.
    stripped.text += text.substr(0, is_break || is_markup_tag(body) ? open : close + 1);
    if (is_break) stripped.text += '\n';
    text.remove_prefix(close + 1);
  }
  stripped.text += text;
  return stripped;
}

}  // namespace tova
