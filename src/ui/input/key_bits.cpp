#include "ui/input/key_bits.h"

#include <array>

#include "base/inline_text.h"

namespace tova {
namespace {

using namespace key_bit;

// The names stand in the table itself, as pointers to them would be written at each start.
struct NamedKey {
  KeyCode code;
  std::array<InlineText<12>, 6> names;
};

constexpr KeyCode function_key(int number) {
  return {kF1 << (number - 1), static_cast<u8>(0x6F + number)};
}

constexpr NamedKey kNamedKeys[] = {
    {{kEscape, 0x1B}, {"Escape"}},
    {{kSpace, 0x20}, {"Space", " "}},
    {{kEnter, 0x0D}, {"Enter", "Return", "NumpadEnter"}},
    {{kCtrl, 0x11}, {"Ctrl", "Control", "LeftCtrl", "RightCtrl", "ControlLeft", "ControlRight"}},
    {{kShift, 0x10}, {"Shift", "ShiftLeft", "ShiftRight"}},
    {{kAlt, 0x12}, {"Alt", "AltLeft", "AltRight"}},
    {{kTab, 0x09}, {"Tab"}},
    {{kUp, 0x26}, {"ArrowUp"}},
    {{kDown, 0x28}, {"ArrowDown"}},
    {{kLeft, 0x25}, {"ArrowLeft"}},
    {{kRight, 0x27}, {"ArrowRight"}},
    {function_key(1), {"F1"}},
    {function_key(2), {"F2"}},
    {function_key(3), {"F3"}},
    {function_key(4), {"F4"}},
    {function_key(5), {"F5"}},
    {function_key(6), {"F6"}},
    {function_key(7), {"F7"}},
    {function_key(8), {"F8"}},
    {function_key(9), {"F9"}},
    {function_key(10), {"F10"}},
    {function_key(11), {"F11"}},
    {function_key(12), {"F12"}},
};

constexpr KeyCode kLettersWithBits[] = {{kY, 'Y'}, {kN, 'N'}, {kZ, 'Z'}, {kX, 'X'}, {kC, 'C'}};
constexpr KeyCode kMouseButtons[] = {{kMouseLeft, 0x01}, {kMouseRight, 0x02}, {kMouseMiddle, 0x04}};

// "a", "A", "KeyA", "7" or "Digit7". A letter's or digit's virtual key is its ASCII code.
std::optional<KeyCode> character_key(std::string_view name) {
  const std::string_view prefix = name.substr(0, name.size() - 1);
  if (!prefix.empty() && prefix != "Key" && prefix != "Digit") return std::nullopt;

  const bool lower = name.back() >= 'a' && name.back() <= 'z';
  const auto code = static_cast<u8>(lower ? name.back() - 'a' + 'A' : name.back());
  if (prefix.empty() || (prefix == "Key" && !lower)) {
    for (const KeyCode letter : kLettersWithBits) {
      if (letter.virtual_key == code) return letter;
    }
  }
  if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return KeyCode{0, code};
  return std::nullopt;
}

}  // namespace

std::optional<KeyCode> key_bit_for_name(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (const NamedKey& key : kNamedKeys) {
    for (const std::string_view known : key.names) {
      if (known == name) return key.code;
    }
  }
  return character_key(name);
}

std::optional<KeyCode> key_bit_for_mouse_button(u16 button) {
  if (button >= std::size(kMouseButtons)) return std::nullopt;
  return kMouseButtons[button];
}

}  // namespace tova
