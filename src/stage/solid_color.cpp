/*
 * Reads a colour from a name: the two backdrop names are compared whole, and anything that starts
 * with # is parsed as hexadecimal.
 */
#include "stage/solid_color.h"

#include "base/ascii.h"

namespace tova {
namespace {

constexpr u32 kOpaque = 0xFF000000;

std::optional<u32> backdrop_color(std::string_view name) {
  if (equals_ignoring_case(name, "bk_black")) return kOpaque;
  if (equals_ignoring_case(name, "bk_white")) return kOpaque | 0xFFFFFF;
  return std::nullopt;
}

}  // namespace

bool is_backdrop_name(std::string_view name) { return backdrop_color(name).has_value(); }

std::optional<u32> parse_solid_color_name(std::string_view name) {
  if (!name.starts_with('#')) return backdrop_color(name);
  if (name == "#") return 0;
  // name[1] exists, as a lone # has returned above.
  const size_t digits = name.size() - (name[1] == '+' ? 2 : 1);
  const auto color = parse_integer<u32>(name.substr(1), 16);
  if (!color || digits < 6 || digits > 8) return std::nullopt;
  // Six digits get full alpha: #102030 becomes 0xFF102030. With seven, #8102030 becomes
  // 0x08102030.
  return digits == 6 ? kOpaque | *color : *color;
}

}  // namespace tova
