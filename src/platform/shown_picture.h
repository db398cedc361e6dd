// Remembers what the window shows. A visual novel mostly stands still, and then nothing is drawn.
#pragma once

#include <optional>

#include "gfx/scene_frame.h"
#include "platform/viewport.h"

namespace tova {

// Whether a sprite covers all the picture with opaque pixels, so that its clear colour never shows.
// It reads pixels.
bool hides_clear_color(const SceneFrame& frame);

class ShownPicture {
 public:
  // Whether drawing this would change no pixel.
  bool matches(const SceneFrame& frame, const Viewport& viewport);

  void remember(const SceneFrame& frame, const Viewport& viewport);
  void forget() { frame_.reset(); }

 private:
  std::optional<SceneFrame> frame_;
  Viewport viewport_;
  std::optional<bool> hides_clear_color_;  // found out on first need, as it reads pixels
};

}  // namespace tova
