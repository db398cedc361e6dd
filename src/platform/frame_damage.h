// Which part of the picture a frame changes from the frame drawn before it. While a line of text is
// revealed only a few glyphs change from one frame to the next, and drawing in software, by the
// compositor or by a software rasteriser behind OpenGL, costs nearly all of its time in pixels, so
// both presenters draw only this part again. No graphics library is involved.
#pragma once

#include <unordered_map>

#include "gfx/scene_frame.h"

namespace tova {

// Rows `first` up to `end` (exclusive) of a picture `height` rows high.
struct ChangedRows {
  static ChangedRows all() { return {0, 1, 1}; }

  u32 first = 0;
  u32 end = 0;
  u32 height = 1;

  bool empty() const { return first >= end; }
  bool operator==(const ChangedRows&) const = default;
};

// The rows in which two pictures of the same size differ, found from the top and from the bottom,
// so that a picture that changed all over costs a comparison of its first and last rows only.
ChangedRows changed_rows(const RgbaImage& before, const RgbaImage& after);

// By texture: what the GPU's copy changed by. A texture that came, went, or failed counts as
// changed all over.
using TextureChanges = std::unordered_map<SceneTextureId, ChangedRows>;

// How the textures of `after` differ from those of `before`, for a presenter that keeps no copies
// of its own. One that can be drawn in only one of them counts as changed all over.
TextureChanges changed_textures(const SceneFrame& before, const SceneFrame& after);

// The pixels of a `viewport` that drawing `after` would change in a picture of `before`, with a
// pixel to spare on each side. The frames' raster layers must have been composed already, and their
// clear colours must be the ones drawn.
PixelRect frame_damage(const SceneFrame& before, const SceneFrame& after,
                       const TextureChanges& textures, PixelSize viewport);

// Where the commands begin that are drawn over the kept picture each frame rather than into it:
// a scene transition's picture, which changes all over in every frame of a fade while the scene
// beneath it stays as it is. The kept picture then holds that scene, and a frame of a fade costs
// the transition's own pass. The size of the list when there are none.
size_t first_overlay_command(const SceneFrame& frame);

}  // namespace tova
