/*
 * Lowers the case, turns backslashes and rebuilds the path from its components, dropping empty
 * ones and ".", so "BG\.\\A.vrx" becomes "bg/a.vrx"; a name that leaves no component has no key.
 */
#include "assets/asset_name.h"

#include <algorithm>

#include "base/ascii.h"

namespace tova {

std::optional<std::string> asset_key(std::string_view name) {
  std::string path = ascii_lower(name);
  std::ranges::replace(path, '\\', '/');
  if (path.starts_with('/') || path.find(':') != std::string::npos) return std::nullopt;
  std::string key;
  for (const std::string_view component : split(path, '/')) {
    if (component == "..") return std::nullopt;
    if (component.empty() || component == ".") continue;
    if (!key.empty()) key += '/';
    key += component;
  }
  if (key.empty()) return std::nullopt;
  return key;
}

}  // namespace tova
