#include "base/environment.h"

#include <cstdlib>

#include "base/ascii.h"
#include "base/utf8.h"

namespace tova {

std::optional<std::string> env_text(const char* name) {
  const char* const value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return value;
}

bool env_flag(const char* name) {
  const std::string value = env_text(name).value_or("");
  return value == "1" || equals_ignoring_case(value, "true");
}

std::optional<u32> env_u32(const char* name) {
  const std::string value = env_text(name).value_or("");
  const std::string_view number = trim(value);
  if (starts_with_ignoring_case(number, "0x")) return parse_integer<u32>(number.substr(2), 16);
  return parse_integer<u32>(number);
}

}  // namespace tova
