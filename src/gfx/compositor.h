// Draws a `SceneFrame` on the CPU: into a picture of its own size, or into a window's pixels.
#pragma once

#include <string>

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

// Stretches the frame over the whole buffer. `fallback` stands in for a clear colour that is not
// finite. Unusable and missing textures are logged and skipped.
void draw_frame_to_window(const SceneFrame& frame, WindowBuffer window, ClearColor fallback);

// The buffer as an opaque picture, for dumps.
RgbaImage window_image(WindowBuffer window);

// The "[QEL_DEBUG] render_target" and "render_sprite" lines, each ending in a line feed.
std::string render_debug_lines(const SceneFrame& frame, PixelSize window, PixelRect viewport);

}  // namespace tova
