// The inline tags of script texts, as far as they only need taking out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/types.h"

namespace tova {

struct StrippedText {
  std::string text;
  std::optional<u16> size;  // asked for by a tag at the very start; never 0

  bool operator==(const StrippedText&) const = default;
};

// `body` is what stands between the angle brackets.
bool is_markup_tag(std::string_view body);

// Removes markup and turns "<br>" into a line feed. Other angle brackets stay.
StrippedText strip_text_markup(std::string_view text);

}  // namespace tova
