// The screen's shake and flash. Both follow from the clock and keep no state from frame to frame.
#pragma once

#include "gfx/geometry.h"

namespace tova {

struct ScreenShake {
  bool active = false;
  Vec2i amplitude;  // the signs are ignored
  u32 duration_ms = 0;
  u32 phase = 0;
  u32 start_ms = 0;

  bool operator==(const ScreenShake&) const = default;
};

struct ScreenFlash {
  bool active = false;
  ColorF color;  // its alpha is ignored
  u32 duration_ms = 0;
  u32 start_ms = 0;

  bool operator==(const ScreenFlash&) const = default;
};

Vec2i screen_shake_offset(const ScreenShake& shake, u32 now_ms);

// Falls from 1 to 0; 0 when the flash is not active.
float screen_flash_alpha(const ScreenFlash& flash, u32 now_ms);

}  // namespace tova
