// The pieces that work on the stage needs: a cheap view, made afresh for each call or pass.
#pragma once

#include "gfx/sprite_store.h"
#include "stage/stage.h"
#include "stage/task_pool.h"

namespace tova {

struct MovieSpriteStore;

struct StageContext {
  // The sprite that a slot shows, or null.
  Sprite* slot_sprite(i32 slot) const {
    const auto handle = stage.slot_sprite(slot);
    return handle ? find_sprite(sprites, *handle) : nullptr;
  }

  // The slot's record, made through the one door when it has none; null when the bound refuses.
  SpriteSlot* make_slot(i32 slot, std::string_view maker) const {
    return stage.slots.make(slot, budget, maker);
  }

  Stage& stage;
  SpriteStore& sprites;
  TaskPool& tasks;
  MovieSpriteStore& movies;
  HoldBudget& budget;           // the sprite slots' bound
  PixelSize screen{1280, 720};  // the logical size; neither side is 0
  u32 now_ms = 0;

  // The part of the screen that positions are fitted to, while the script asks for that.
  std::optional<PixelRect> aspect_content;
};

}  // namespace tova
