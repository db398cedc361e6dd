// A short text kept in place, for the program's constant tables. The program is loaded at a random
// address, so every pointer in its constant data is written by the loader at each start, and every
// page that holds one is copied: a table of `std::string_view`s is a table of such pointers, where
// a table of these is plain bytes that stay in the program's read-only pages until read.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "base/types.h"

namespace tova {

// Never defined, and called only for a text too long for its place: a constant table that holds
// one fails to compile.
void text_too_long_for_its_place();

template <size_t Capacity>
class InlineText {
  static_assert(Capacity <= 255, "the size is kept in a byte");

 public:
  constexpr InlineText() = default;
  constexpr InlineText(std::string_view text)  // NOLINT: stands where a table gives a literal
      : size_(static_cast<u8>(text.size())) {
    if (text.size() > Capacity) text_too_long_for_its_place();
    std::ranges::copy(text, chars_.begin());
  }

  template <size_t N>
  constexpr InlineText(const char (&text)[N])  // NOLINT: as above
      : InlineText(std::string_view(text, N - 1)) {
    static_assert(N - 1 <= Capacity, "the text is too long for its place");
  }

  constexpr std::string_view view() const { return {chars_.data(), size_}; }
  constexpr operator std::string_view() const { return view(); }  // NOLINT: is the text
  constexpr bool empty() const { return size_ == 0; }

 private:
  std::array<char, Capacity> chars_{};
  u8 size_ = 0;
};

}  // namespace tova
