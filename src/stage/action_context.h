// What actions need beyond the stage. They also move buttons and the message window, which lie in a
// higher layer, so the caller lends them a way to find those sprites.
#pragma once

#include <functional>

#include "script/random_table.h"
#include "stage/coordinates.h"
#include "stage/stage_context.h"

namespace tova {

struct ActionContext : StageContext {
  ActionState& actions() const { return stage.actions; }

  // The space in which the script gives its offsets.
  PixelSize action_space() const { return stage.actions.hd_build ? kNativeSpace : kScriptSpace; }

  RandomTable& random;
  i32 skip_word = 0;
  std::function<std::optional<SpriteHandle>(SpriteTarget)> find_target;
};

}  // namespace tova
