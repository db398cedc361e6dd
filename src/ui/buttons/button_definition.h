// Makes a button out of an image, a colour's name or a named animation.
#pragma once

#include "assets/asset_resolver.h"
#include "gfx/sprite_store.h"
#include "ui/buttons/button_state.h"

namespace tova {

struct ButtonDefinition {
  ButtonKey key;
  std::string name;

  // Points; 0 and below name none.
  i32 gosub_point = 0;
  i32 onmouse_point = 0;
  i32 offmouse_point = 0;

  u32 entry_flag = 0;
};

// An empty name succeeds and changes nothing. Otherwise the button that had the key goes first, so
// a failure, which is logged, leaves the key without one. `priority_cursor` is the stage's.
bool define_button(ButtonState& state, SpriteStore& sprites, const AssetResolver& resolver,
                   i32 priority_cursor, const ButtonDefinition& definition);

}  // namespace tova
