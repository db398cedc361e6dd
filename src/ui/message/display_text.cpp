/*
 * Tells spoken text from file names by the operand's string itself: a media extension, or a name
 * that the resolver knows, marks a resource and gives no text.
 */
#include "ui/message/display_text.h"

#include <algorithm>

#include "base/ascii.h"
#include "font/markup.h"

namespace tova {

std::optional<std::string> resolve_asset_operand(StringOperands strings,
                                                 const AssetResolver& resolver, u32 operand) {
  constexpr std::string_view kMediaExtensions[] = {".vrx", ".png", ".jpg", ".bmp",
                                                   ".ogg", ".wav", ".wmv"};
  if (names_nothing(operand)) return std::nullopt;
  auto text = strings.resolve_string(operand);
  if (!text) return std::nullopt;
  // Stripping and lower case serve the test only; the text returned keeps its markup and case.
  const std::string name = ascii_lower(strip_text_markup(*text).text);
  const auto ends_name = [&name](std::string_view extension) { return name.ends_with(extension); };
  if (std::ranges::any_of(kMediaExtensions, ends_name) || resolver.has_asset(name)) {
    return std::nullopt;
  }
  return text;
}

}  // namespace tova
