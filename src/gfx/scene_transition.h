// Changes the whole screen from the last frame's picture to the new scene: by a fade, a blur, a
// shrinking box, a mosaic or a rule image. It lays one quad over each frame, so the presenters need
// know nothing of it.
#pragma once

#include <optional>

#include "gfx/scene_frame.h"

namespace tova {

class AssetResolver;

struct SceneTransitionRequest {
  u32 kind = 0;
  u32 duration_ms = 0;
  u32 start_ms = 0;
  bool finished = false;
};

struct SceneTransitionState {
  bool serves(const SceneTransitionRequest& request) const {
    return kind == request.kind && start_ms == request.start_ms;
  }

  u32 kind = 0;
  u32 start_ms = 0;
  Bytes rule;  // one value a pixel, in raster order
  RgbaImage picture;
  // The picture of the frame before the last, whose pixels the next frame's are written into while
  // the last frame still holds its own.
  SharedPixels spare;
  RgbaImage mosaic;  // the mosaic's last picture
  u64 content_stamp = 0;
  bool second_half = false;  // the mosaic has captured the new scene
};

inline constexpr SceneTextureId kSceneTransitionTexture = ~u64{0};

// Captures `previous`. Nothing for a kind without an effect or without its rule image.
std::optional<SceneTransitionState> step_scene_transition(const SceneTransitionRequest& request,
                                                          const SceneFrame& previous,
                                                          const AssetResolver& resolver,
                                                          u64 frame_counter);

// Appends the transition's picture and its command to `scene`.
void render_scene_transition(SceneTransitionState& state, SceneFrame& scene,
                             const SceneTransitionRequest& request, u32 now_ms);

}  // namespace tova
