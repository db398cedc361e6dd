// A loaded game: its files, the runtime, and the stores and devices that the runtime's handles
// point into. Only the layers from here up see it whole.
#pragma once

#include "assets/asset_resolver.h"
#include "assets/core_assets.h"
#include "audio/audio_backend.h"
#include "base/hold_budget.h"
#include "base/player_notices.h"
#include "gfx/sprite_store.h"
#include "runtime/host_queries.h"
#include "runtime/runtime.h"
#include "script/string_operands.h"
#include "stage/task_pool.h"

namespace tova {

struct World {
  StringOperands strings() const { return {runtime.vm.string_bank, assets, runtime.text_language}; }
  // The same, charging what each text costs to the frame's work.
  StringOperands charged_strings() {
    return {runtime.vm.string_bank, assets, runtime.text_language, &work};
  }

  i32 skip_word() const {
    return skip_mode_flags(runtime.skip, runtime.vm.history_skip_armed, assets.newer_dialect);
  }

  // What the game makes the engine hold: first, so that it is there for all below.
  HoldBudget budget;
  // What this frame's calls have touched; the resolver charges its reads and decodes to it.
  WorkBudget work;
  // What the player is to be told in a window, such as that saves cannot be written.
  PlayerNotices notices;

  AssetResolver resolver;
  CoreAssets assets;
  LogicalSize logical_size;
  std::unique_ptr<const HostQueries> host = std::make_unique<HostQueries>();

  AudioBackend audio;
  InputState input;
  Runtime runtime;
  SpriteStore sprites{budget};
  TaskPool tasks;
};

}  // namespace tova
