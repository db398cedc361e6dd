#ifdef _WIN32

#include <windows.h>

#include <climits>

#include "base/code_page.h"

namespace tova {

std::optional<std::u16string> code_page_to_utf16(CodePage page, std::string_view bytes) {
  if (bytes.empty()) return std::u16string();
  if (bytes.size() > INT_MAX) return std::nullopt;
  const auto code_page = static_cast<UINT>(page);
  const int length = static_cast<int>(bytes.size());
  // Without the flag an invalid byte would quietly become a katakana middle dot or a question mark.
  const int units =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::u16string text(static_cast<size_t>(units), u'\0');
  if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), length,
                          reinterpret_cast<wchar_t*>(text.data()), units) != units) {
    return std::nullopt;
  }
  return text;
}

std::optional<std::string> utf16_to_code_page(CodePage page, std::u16string_view text) {
  if (text.empty()) return std::string();
  if (text.size() > INT_MAX) return std::nullopt;
  const auto code_page = static_cast<UINT>(page);
  const auto* const units = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  // No best fit, so that "é" fails rather than becoming "e"; a default character used means that
  // something could not be encoded.
  BOOL substituted = FALSE;
  const int size = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, units, length, nullptr, 0,
                                       nullptr, &substituted);
  if (size <= 0 || substituted) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, units, length, bytes.data(), size,
                          nullptr, &substituted) != size ||
      substituted) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace tova

#endif
