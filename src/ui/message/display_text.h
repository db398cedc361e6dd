// Scripts pass file names and spoken text through the same operands; only the latter are shown.
#pragma once

#include <optional>
#include <string>

#include "assets/asset_resolver.h"
#include "script/string_operands.h"

namespace tova {

constexpr bool names_nothing(u32 operand) { return operand == 0 || operand == kEmptyString; }

// The operand's text with its markup, or nothing when it has none or names a resource file.
std::optional<std::string> resolve_asset_operand(StringOperands strings,
                                                 const AssetResolver& resolver, u32 operand);

}  // namespace tova
