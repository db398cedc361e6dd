// Starting and ending the effects on the whole screen. None starts while effects are disabled.
#pragma once

#include "stage/stage.h"

namespace tova {

// Takes the effect slot when it is idle and the game's engine generation has that effect.
void start_run_effect(Stage& stage, RunEffect effect, u32 available_effect_count, u32 now_ms);

// Idles the effect slot, the shake and the flash when their time is over.
void expire_screen_effects(Stage& stage, u32 now_ms);

}  // namespace tova
