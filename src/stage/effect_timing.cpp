/*
 * Fills the stage's single effect slot and later empties it by comparing elapsed time with
 * duration.
 */
#include "stage/effect_timing.h"

#include <algorithm>

namespace tova {

void start_run_effect(Stage& stage, RunEffect effect, u32 available_effect_count, u32 now_ms) {
  if (!stage.effects_enabled || stage.effect_slot) return;
  if (effect.effect_id == 0 || effect.effect_id > available_effect_count) return;
  // A negative duration would turn into a huge unsigned one, so the least is 1 ms.
  const auto duration_ms = static_cast<u32>(std::max(effect.duration_ms, 1));
  stage.effect_slot = SceneTransitionRequest{effect.effect_id, duration_ms, now_ms};
}

void expire_screen_effects(Stage& stage, u32 now_ms) {
  const auto is_over = [now_ms](const auto& effect) {
    // Subtracting, rather than comparing end times, avoids overflow in start plus duration.
    return now_ms - effect.start_ms >= effect.duration_ms;
  };
  if (stage.effect_slot && (stage.effect_slot->finished || is_over(*stage.effect_slot))) {
    stage.effect_slot.reset();
  }
  if (is_over(stage.shake)) stage.shake.active = false;
  if (is_over(stage.flash)) stage.flash.active = false;
}

}  // namespace tova
