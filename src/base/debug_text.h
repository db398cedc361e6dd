// How trace lines write compound values: "Some(3)" and "None", "[1, 2]", "(0, 3)", quoted texts.
#pragma once

#include <fmt/format.h>

#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tova {

// The text in double quotes, with quotes, backslashes and control characters escaped.
std::string in_quotes(std::string_view text);

template <typename T>
std::string debug_text(const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return in_quotes(value);
  } else if constexpr (requires { value.has_value(); }) {
    return value ? fmt::format("Some({})", debug_text(*value)) : "None";
  } else if constexpr (requires { value.first, value.second; }) {
    return fmt::format("({}, {})", debug_text(value.first), debug_text(value.second));
  } else if constexpr (requires { std::begin(value); }) {
    std::string items;
    for (const auto& item : value) items += (items.empty() ? "" : ", ") + debug_text(item);
    return fmt::format("[{}]", items);
  } else {
    return fmt::format("{}", value);
  }
}

}  // namespace tova
