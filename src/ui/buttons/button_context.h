// The pieces that buttons need in order to react: a cheap view, made afresh for each call or pass.
#pragma once

#include "assets/core_assets.h"
#include "audio/audio_backend.h"
#include "gfx/sprite_store.h"
#include "script/callback_ring.h"
#include "ui/buttons/button_state.h"

namespace tova {

struct ButtonContext {
  ButtonState& state;
  SpriteStore& sprites;
  CallbackRing& callbacks;
  AudioBackend& audio;
  const CoreAssets& assets;
  u32 now_ms = 0;
};

}  // namespace tova
