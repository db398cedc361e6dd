// How sprites in a transition are drawn. While both sides show they are summed into one picture,
// so that what lies behind does not shine through half way.
#pragma once

#include <vector>

#include "gfx/scene_frame.h"
#include "gfx/sprite_store.h"

namespace tova {

struct CrossfadeDraw {
  SpriteDraw from;
  SpriteDraw to;
  SceneTextureId target = 0;
  PixelRect area;  // what the two cover of the screen
};

// Appends a command to `draws` for each running transition, and gives the crossfades whose
// pictures those commands still need.
std::vector<CrossfadeDraw> emit_transition_draws(const SpriteStore& store, PixelSize screen,
                                                 Vec2i shake, std::vector<SpriteDraw>& draws);

// Composes the pictures and adds them to the frame's textures.
void prepare_crossfades(std::span<const CrossfadeDraw> crossfades, const SpriteStore& store,
                        u64 frame_counter, SceneFrame& frame);

}  // namespace tova
