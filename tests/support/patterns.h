// Regular expressions in matchers, the same on every system: GoogleTest's own are POSIX ones on
// Linux, but on Windows a small kind without brackets, groups or alternatives. These are
// ECMAScript's, in which "." stops at the end of a line; "[\s\S]*" stands for anything between.
#pragma once

#include <gmock/gmock.h>

#include <regex>
#include <string>
#include <string_view>

namespace tova::test {

// The parts that "[\s\S]*" separates are looked for in turn, each on its own: std::regex goes one
// call deeper for each character that a repetition takes, and a whole log would overflow the stack.
inline bool contains_pattern(std::string_view text, std::string_view pattern) {
  constexpr std::string_view kAnything = "[\\s\\S]*";
  auto from = text.begin();
  for (size_t start = 0;;) {
    const size_t end = pattern.find(kAnything, start);
    const std::regex part(std::string(pattern.substr(start, end - start)));
    std::match_results<std::string_view::const_iterator> found;
    if (!std::regex_search(from, text.end(), found, part)) return false;
    from = found[0].second;
    if (end == std::string_view::npos) return true;
    start = end + kAnything.size();
  }
}

MATCHER_P(ContainsPattern, pattern, "contains the pattern " + std::string(pattern)) {
  return contains_pattern(arg, pattern);
}

// For short texts.
MATCHER_P(MatchesPattern, pattern, "matches the pattern " + std::string(pattern)) {
  return std::regex_match(std::string(arg), std::regex(pattern));
}

}  // namespace tova::test
