/*
 * Draws a frame into a window buffer, redoing only what differs from the last call. The commands
 * are split at the first overlay: those before it are kept as a picture in `beneath_`, and the
 * window gets a copy of that with the overlay on top. `drawn_` and `buffer_` describe the last
 * call, and decide whether its pixels can be built upon.
 */
#include "platform/software_redraw.h"

#include <cstring>

#include "platform/frame_damage.h"

namespace tova {
namespace {

void copy_pixels(WindowBuffer from, WindowBuffer to) {
  for (size_t y = 0; y < to.size.height; ++y) {
    std::memcpy(to.pixels + y * to.pitch, from.pixels + y * from.pitch,
                size_t{to.size.width} * sizeof(u32));
  }
}

}  // namespace

PixelRect SoftwareRedraw::draw(const SceneFrame& frame, WindowBuffer window, ClearColor fallback) {
  SceneFrame scene = frame;
  if (!scene.clear_color.is_finite()) scene.clear_color = fallback;
  // A frame with a turned or waving sprite is composed whole however little of it is drawn.
  const bool direct = is_drawn_directly(scene);
  // With 5 commands and the first overlay at index 3, `below` keeps commands 0 to 2 and the
  // window's pass starts at 3. A frame not drawn directly is never split.
  const size_t overlay = direct ? first_overlay_command(scene) : scene.commands.size();
  std::optional<SceneFrame> below;
  if (overlay < scene.commands.size()) {
    below = scene;
    below->commands.resize(overlay);
  }
  SceneFrame& kept_scene = below ? *below : scene;
  const bool same_buffer = window.pixels == buffer_.pixels && window.size == buffer_.size &&
                           window.pitch == buffer_.pitch;
  const bool kept = drawn_ && same_buffer && is_drawn_directly(*drawn_) && direct;
  const PixelRect whole = PixelRect::whole(window.size);
  PixelRect part =
      kept ? frame_damage(*drawn_, kept_scene, changed_textures(*drawn_, kept_scene), window.size)
           : whole;
  const size_t pixels = size_t{window.size.width} * window.size.height;
  if (below && beneath_.size() != pixels) {
    beneath_.assign(pixels, 0);
    // Until now the window showed the scene alone.
    if (kept) copy_pixels(window, {beneath_.data(), window.size, window.size.width});
  }
  const WindowBuffer scene_pixels{beneath_.data(), window.size, window.size.width};
  if (below) {
    if (!part.empty()) draw_frame_to_window(kept_scene, scene_pixels, fallback, {part, &samples_});
    copy_pixels(scene_pixels, window);
    draw_frame_to_window(scene, window, fallback, {.first_command = overlay});
    // The copy has rewritten the entire window, even where the scene's own damage was empty.
    part = whole;
  } else if (!beneath_.empty()) {
    // What lay over the scene is gone, and the scene comes back from its own picture.
    if (kept) copy_pixels(scene_pixels, window);
    // Only now, as `scene_pixels` points into this memory.
    beneath_ = {};
    if (!part.empty()) draw_frame_to_window(scene, window, fallback, {part, &samples_});
    part = whole;
  } else if (!part.empty()) {
    draw_frame_to_window(scene, window, fallback, {part, &samples_});
  }
  drawn_ = std::move(kept_scene);
  buffer_ = window;
  return part;
}

}  // namespace tova
