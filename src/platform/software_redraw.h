// What the software presenter keeps from one frame to the next, so that a frame draws into the
// window only the part that it changes, with the rules that the OpenGL presenter follows, and so
// that a smoothed sprite that stays as it was is not sampled again. While a line of text is being
// revealed that part is a band a few rows high; while a scene transition's picture fades over the
// scene, the scene is kept in a picture of its own, and a frame costs a copy of it and the fade's
// own pass. No window system is involved.
#pragma once

#include <vector>

#include "gfx/compositor.h"

namespace tova {

class SoftwareRedraw {
 public:
  // Draws the frame into `window` and tells which part of it changed, which may be none. The
  // buffer keeps what the last call drew into it, unless `forget` was called since; another
  // buffer, or one of another size, is drawn whole.
  PixelRect draw(const SceneFrame& frame, WindowBuffer window, ClearColor fallback);

  // What the window showed is lost: the next frame is drawn whole.
  void forget() { drawn_.reset(); }

  const SampledSprites& samples() const { return samples_; }

 private:
  // The scene's pixels while something is drawn over them: empty, or as many as the window's.
  std::vector<u32> beneath_;
  std::optional<SceneFrame> drawn_;  // the scene that the buffer shows, or `beneath_` holds
  WindowBuffer buffer_;
  SampledSprites samples_;
};

}  // namespace tova
