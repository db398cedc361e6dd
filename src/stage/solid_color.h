// Resource names that stand for a colour instead of a file.
#pragma once

#include <optional>
#include <string_view>

#include "base/types.h"

namespace tova {

// "bk_black" or "bk_white", in any case.
bool is_backdrop_name(std::string_view name);

// The colour, as 0xAARRGGBB, of a backdrop name, of "#RRGGBB", of "#ARRGGBB", of "#AARRGGBB" or of
// a lone "#", which is transparent.
std::optional<u32> parse_solid_color_name(std::string_view name);

}  // namespace tova
