// The names by which a game asks for its files: any ASCII case, either slash.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tova {

constexpr std::string_view last_path_component(std::string_view name) {
  return name.substr(name.find_last_of("/\\") + 1);
}

// The one spelling of a name: lower case, with single forward slashes. Nothing for a name that is
// empty or could leave the game root: absolute, with a drive, or through "..".
std::optional<std::string> asset_key(std::string_view name);

}  // namespace tova
