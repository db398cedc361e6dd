// The GPU's copies of a frame's textures.
#pragma once

#include <unordered_map>

#include "gfx/scene_frame.h"
#include "platform/frame_damage.h"
#include "platform/gpu/gl_object.h"

namespace tova {

class TextureCache {
 public:
  struct Entry {
    GlObject texture;
    RgbaImage image;  // what it holds; the pixels are shared with the frame
  };

  // Drops what the frame does not use and uploads the rows that have changed, and tells which
  // those were. A texture that cannot be uploaded is logged and left out.
  TextureChanges update(const SceneFrame& frame);

  const Entry* find(SceneTextureId id) const;

 private:
  Result<ChangedRows> upload(const FrameTexture& texture);

  std::unordered_map<SceneTextureId, Entry> entries_;
};

// Gives the bound texture the picture's size and pixels.
void upload_new_pixels(const RgbaImage& image);

}  // namespace tova
