// Draws a `SceneFrame` on the CPU: into a picture of its own size, or into a window's pixels.
#pragma once

#include <string>

#include "gfx/sampled_sprites.h"
#include "gfx/scene_frame.h"

namespace tova {

// Without `keep_alpha` the picture is opaque.
RgbaImage rasterize_frame(const SceneFrame& frame, bool keep_alpha);

// The frame with its raster layer, when it asks for one, composed into a single waving quad.
SceneFrame capture_scene_texture(SceneFrame frame);

// Pixels that someone else owns, one word 0x00RRGGBB each.
struct WindowBuffer {
  u32* pixels = nullptr;
  PixelSize size;
  size_t pitch = 0;  // words from one row to the next
};

// How much of a window's buffer is drawn again, and with what kept from the frames before.
struct WindowRedraw {
  std::optional<PixelRect> part;   // what is drawn; the rest keeps its pixels. All when none.
  SampledSprites* kept = nullptr;  // samples of smoothed sprites, kept from frame to frame
  // The commands before this one are those that the buffer shows already: nothing is cleared, and
  // drawing begins here. Only for a frame that `is_drawn_directly`.
  size_t first_command = 0;
};

// Stretches the frame over the whole buffer. `fallback` stands in for a clear colour that is not
// finite. Unusable and missing textures are logged and skipped. Every pixel drawn comes out the
// same however much is drawn and whatever is kept.
void draw_frame_to_window(const SceneFrame& frame, WindowBuffer window, ClearColor fallback,
                          const WindowRedraw& redraw = {});

// Whether the frame is drawn into a window straight, without being composed whole at its own size
// first and then stretched, as a frame with a turned or waving sprite is.
bool is_drawn_directly(const SceneFrame& frame);

// The buffer as an opaque picture, for dumps.
RgbaImage window_image(WindowBuffer window);

// The "[QEL_DEBUG] render_target" and "render_sprite" lines, each ending in a line feed.
std::string render_debug_lines(const SceneFrame& frame, PixelSize window, PixelRect viewport);

}  // namespace tova
