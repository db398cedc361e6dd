#include "platform/software_redraw.h"

#include "platform/frame_damage.h"

namespace tova {

PixelRect SoftwareRedraw::draw(const SceneFrame& frame, WindowBuffer window, ClearColor fallback) {
  SceneFrame scene = frame;
  if (!scene.clear_color.is_finite()) scene.clear_color = fallback;
  const bool same_buffer = window.pixels == buffer_.pixels && window.size == buffer_.size &&
                           window.pitch == buffer_.pitch;
  // A frame with a turned or waving sprite is composed whole however little of it is drawn.
  const bool kept = drawn_ && same_buffer && is_drawn_directly(*drawn_) && is_drawn_directly(scene);
  const PixelRect part =
      kept ? frame_damage(*drawn_, scene, changed_textures(*drawn_, scene), window.size)
           : PixelRect::whole(window.size);
  if (!part.empty()) draw_frame_to_window(scene, window, fallback, {part, &samples_});
  drawn_ = std::move(scene);
  buffer_ = window;
  return part;
}

}  // namespace tova
