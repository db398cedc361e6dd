// The events that the shell hands to the engine between frames.
#pragma once

#include <string>
#include <variant>

#include "base/types.h"

namespace tova {

struct KeyEvent {
  std::string name;  // "Enter", "ControlLeft", "KeyA", "F5", ...
  bool down = false;
};

// In the unit of the window's client size.
struct CursorEvent {
  double x = 0;
  double y = 0;
};

struct MouseButtonEvent {
  static constexpr u16 kLeft = 0;
  static constexpr u16 kRight = 1;
  static constexpr u16 kMiddle = 2;

  u16 button = kLeft;
  bool pressed = false;
};

struct WheelEvent {
  float delta = 0;  // negative is toward the user
};

struct FocusEvent {
  bool focused = true;
};

struct ResizeEvent {
  u32 width = 0;
  u32 height = 0;
};

using EngineInput =
    std::variant<KeyEvent, CursorEvent, MouseButtonEvent, WheelEvent, FocusEvent, ResizeEvent>;

}  // namespace tova
