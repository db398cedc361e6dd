// What a script has put on the screen, in its own terms: slots, links, actions and the effects on
// the whole screen. The sprites themselves are in the sprite store.
#pragma once

#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "base/arithmetic.h"
#include "base/lookup.h"
#include "gfx/scene_transition.h"
#include "gfx/screen_effects.h"
#include "stage/action_state.h"
#include "stage/sprite_slots.h"

namespace tova {

// A request for a scene transition, as the `run` call words it.
struct RunEffect {
  u32 effect_id = 0;
  i32 duration_ms = 0;
  i32 effect_arg = 0;
};

struct RunNoWait {};

// While it is enabled the run calls are held back, and only the last of them counts.
struct RunStack {
  bool enabled = false;
  std::variant<std::monostate, RunEffect, RunNoWait> queued_run;
};

struct Stage {
  std::optional<SpriteHandle> slot_sprite(i32 slot) const {
    const SpriteSlot* record = slots.find(slot);
    return record ? record->sprite : std::nullopt;
  }

  // The priority base of a sprite that is made for `slot` now.
  i32 priority_base(i32 slot) const { return saturating_sub(slot, priority_depth()); }
  i32 priority_depth() const { return saturating_add(priority_cursor, 4999); }

  SpriteSlots slots;
  SpriteLinks links;
  i32 priority_cursor = 0;
  std::map<i32, FaceEntry> faces;
  std::map<i32, i32> slot_values;  // a number for each slot, which only the script reads
  std::optional<SpriteHandle> backbuffer_sprite;
  bool long_text_warned = false;  // of a text too long for a sprite, until one fits

  ActionState actions;
  std::vector<ActionSoundRequest> action_sounds;  // played and emptied every frame

  bool effects_enabled = true;
  std::optional<SceneTransitionRequest> effect_slot;  // absent while idle
  RunStack run_stack;
  ScreenShake shake;
  ScreenFlash flash;
};

}  // namespace tova
