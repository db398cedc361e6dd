/*
 * Computes the screen's shake offset and flash strength from the clock alone. Both measure
 * unsigned time since the effect's start, which survives a wrap of the clock, and turn it into a
 * strength that falls in a straight line. The shake then picks a pseudo-random offset within that
 * strength.
 */
#include "gfx/screen_effects.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tova {
namespace {

constexpr u32 kShakeStepMs = 33;
constexpr float kMaxShake = 1 << 30;

u32 scramble(u32 seed) {
  seed = (seed ^ seed >> 16) * 0x7FEB352D;
  seed = (seed ^ seed >> 15) * 0x846CA68B;
  return seed ^ seed >> 16;
}

i32 shake_axis(i32 amplitude, float strength, u32 seed) {
  const float scaled = std::round(std::abs(static_cast<float>(amplitude)) * strength);
  const auto reach = static_cast<u32>(std::min(scaled, kMaxShake));
  // With a reach of 3, the remainder runs from 0 to 6 and the offset from -3 to 3.
  return static_cast<i32>(scramble(seed) % (2 * reach + 1) - reach);
}

// Falls from 1 to 0 over the duration.
float remaining(u32 elapsed_ms, u32 duration_ms) {
  return 1 - static_cast<float>(std::min(elapsed_ms, duration_ms)) /
                 static_cast<float>(std::max(duration_ms, 1u));
}

}  // namespace

Vec2i screen_shake_offset(const ScreenShake& shake, u32 now_ms) {
  const u32 elapsed = now_ms - shake.start_ms;
  if (!shake.active || elapsed >= shake.duration_ms) return {};
  const float strength = remaining(elapsed, shake.duration_ms);
  // The seed holds for 33 ms at a time: an elapsed 70 ms is step 2.
  const u32 seed = std::rotl(shake.start_ms, 7) + shake.phase + elapsed / kShakeStepMs * 0x9E3779B9;
  return {shake_axis(shake.amplitude.x, strength, seed),
          shake_axis(shake.amplitude.y, strength, seed ^ 0xA5A55A5A)};
}

float screen_flash_alpha(const ScreenFlash& flash, u32 now_ms) {
  return flash.active ? remaining(now_ms - flash.start_ms, flash.duration_ms) : 0;
}

}  // namespace tova
