// Scripts pass texts and file names as 32-bit values: the empty text, a handle into the string
// bank, or an offset into Text.dat or File.dat. These turn such a value into text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "assets/core_assets.h"
#include "base/work_budget.h"
#include "script/string_bank.h"

namespace tova {

// A cheap view of all that a string operand can name; pass it by value.
struct StringOperands {
  // A message, format or key.
  std::optional<std::string> resolve_string(u32 value) const;

  // A plain file or resource name: the first valid one of the places that the value can mean.
  std::optional<std::string> resolve_resource_name(u32 value) const;

  // The first of those two that gives anything.
  std::optional<std::string> resolve_string_or_name(u32 value) const;

  const StringBank& bank;
  const CoreAssets& assets;
  TextLanguage language;
  WorkBudget* work = nullptr;  // charged with the bytes that each text costs, when given
};

// The variant for `language` of a text whose variants are separated by U+203B.
std::string_view pick_language_variant(std::string_view text, TextLanguage language);

bool is_valid_resource_name(std::string_view text);

}  // namespace tova
