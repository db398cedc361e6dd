// The input word: one bit for each key and mouse button that a script can see or mask.
#pragma once

#include <optional>
#include <string_view>

#include "base/types.h"

namespace tova {

namespace key_bit {
inline constexpr u32 kEscape = 1U << 0;
inline constexpr u32 kSpace = 1U << 1;
inline constexpr u32 kEnter = 1U << 2;
inline constexpr u32 kCtrl = 1U << 3;
inline constexpr u32 kShift = 1U << 4;
inline constexpr u32 kAlt = 1U << 5;
inline constexpr u32 kTab = 1U << 6;
inline constexpr u32 kUp = 1U << 7;
inline constexpr u32 kDown = 1U << 8;
inline constexpr u32 kLeft = 1U << 9;
inline constexpr u32 kRight = 1U << 10;
inline constexpr u32 kF1 = 1U << 11;  // F2 to F12 follow
inline constexpr u32 kMouseLeft = 1U << 23;
inline constexpr u32 kMouseRight = 1U << 24;
inline constexpr u32 kMouseMiddle = 1U << 25;
inline constexpr u32 kY = 1U << 26;
inline constexpr u32 kN = 1U << 27;
inline constexpr u32 kZ = 1U << 28;
inline constexpr u32 kX = 1U << 29;
inline constexpr u32 kC = 1U << 30;

inline constexpr u32 kCursorKeys = kUp | kDown | kLeft | kRight;
inline constexpr u32 kMouse = kMouseLeft | kMouseRight | kMouseMiddle;
inline constexpr u32 kAdvance = kSpace | kEnter | kMouseLeft;
}  // namespace key_bit

// The one bit of the extended mask that means something.
inline constexpr u32 kHideWheel = 0x10;

// The mouse buttons of an input word as a byte: 1 left, 2 right, 4 middle.
constexpr u8 mouse_byte(u32 word) {
  return static_cast<u8>((word & key_bit::kMouse) / key_bit::kMouseLeft);
}

struct KeyCode {
  u32 bit = 0;  // 0 for the letters and digits that only `get_async_key` sees
  u8 virtual_key = 0;
};

std::optional<KeyCode> key_bit_for_name(std::string_view name);
std::optional<KeyCode> key_bit_for_mouse_button(u16 button);

}  // namespace tova
