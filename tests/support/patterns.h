// Regular expressions in matchers, the same on every system: GoogleTest's own are POSIX ones on
// Linux, but on Windows a small kind without brackets, groups or alternatives. These are
// ECMAScript's, in which "." stops at the end of a line.
#pragma once

#include <gmock/gmock.h>

#include <regex>
#include <string>

namespace tova::test {

MATCHER_P(ContainsPattern, pattern, "contains the pattern " + std::string(pattern)) {
  return std::regex_search(std::string(arg), std::regex(pattern));
}

MATCHER_P(MatchesPattern, pattern, "matches the pattern " + std::string(pattern)) {
  return std::regex_match(std::string(arg), std::regex(pattern));
}

}  // namespace tova::test
