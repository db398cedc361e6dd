#include "base/environment.h"

#include <cstdlib>
#include <cstring>

#include "base/ascii.h"
#include "base/utf8.h"
#ifdef _WIN32
#include "base/text_encoding.h"
#endif

namespace tova {

#ifdef _WIN32

// The narrow environment is in the system's code page on a Windows that ignores the manifest's call
// for UTF-8, and a path such as the frame dump's would lose what that code page cannot spell.
std::optional<std::string> env_text(const char* name) {
  const std::wstring wide_name(name, name + std::strlen(name));  // the names are ASCII
  const wchar_t* const value = _wgetenv(wide_name.c_str());
  if (value == nullptr) return std::nullopt;
  return decode_wide_lossy(value);
}

#else

std::optional<std::string> env_text(const char* name) {
  const char* const value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return value;
}

#endif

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
