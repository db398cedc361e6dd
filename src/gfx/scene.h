// Turns the sprite store into the frame's draw list. No pixel is copied, but for crossfades.
#pragma once

#include "gfx/scene_frame.h"
#include "gfx/screen_effects.h"
#include "gfx/sprite_store.h"

namespace tova {

struct SceneInputs {
  std::string status_text;
  ClearColor clear_color;
  PixelSize size{1280, 720};
  u64 frame_counter = 0;
  u32 now_ms = 0;
  ScreenShake shake;
  ScreenFlash flash;
};

// Changes nothing in the store but the copy-mode latch.
SceneFrame update_scene(SpriteStore& store, SceneInputs inputs);

// The commands of the visible sprites that are in no transition, by their nodes' priority.
std::vector<SpriteDraw> sort_render_nodes(const SpriteStore& store);

// Adds the store's surfaces that the frame's commands name to its textures.
void collect_textures(SceneFrame& frame, const SpriteStore& store);

}  // namespace tova
