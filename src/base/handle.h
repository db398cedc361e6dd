// A number that names something in a store, as a type of its own so that handles do not mix:
//   using SpriteHandle = Handle<"SpriteHandle">;  // prints as SpriteHandle(7)
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <compare>
#include <functional>

#include "base/types.h"

namespace tova {

template <size_t N>
struct HandleName {
  constexpr HandleName(const char (&name)[N]) { std::copy_n(name, N, text); }
  char text[N]{};
};

template <HandleName Name, typename Number = u32>
struct Handle {
  Number value = 0;

  friend constexpr auto operator<=>(Handle, Handle) = default;
};

}  // namespace tova

template <tova::HandleName Name, typename Number>
struct std::hash<tova::Handle<Name, Number>> {
  std::size_t operator()(tova::Handle<Name, Number> handle) const noexcept { return handle.value; }
};

template <tova::HandleName Name, typename Number>
struct fmt::formatter<tova::Handle<Name, Number>> : fmt::formatter<std::string_view> {
  auto format(tova::Handle<Name, Number> handle, format_context& context) const {
    return fmt::format_to(context.out(), "{}({})", &Name.text[0], handle.value);
  }
};
