// A scene's commands as vertices and draw calls. No graphics library is involved yet.
#pragma once

#include <array>
#include <functional>

#include "gfx/scene_frame.h"

namespace tova {

inline constexpr size_t kVerticesPerQuad = 6;

struct Vertex {
  Vec2f position;  // in clip space; under a wave, a corner of the unit quad
  Vec2f uv;
  ColorF color;
};
static_assert(sizeof(Vertex) == 32);

// The block of this name in shaders/prelude.glsl.
struct RasterUniforms {
  std::array<float, 4> params;
  std::array<float, 4> transform_x;
  std::array<float, 4> transform_y;
};
static_assert(sizeof(RasterUniforms) == 48);

struct DrawBatch {
  enum Kind : u8 { Nearest, Linear, Solid };

  Kind kind = Solid;
  SceneTextureId texture = 0;
  u32 mode = draw_mode::kNormal;  // from 1 to `kCopy`
  std::optional<RasterUniforms> raster;
  u32 first_vertex = 0;
  u32 command = 0;  // which of the frame's it draws
};

struct DrawBatches {
  std::vector<Vertex> vertices;
  std::vector<DrawBatch> batches;  // one for each quad, in drawing order
};

// The size of a texture that is ready for drawing.
using TextureSizes = std::function<std::optional<PixelSize>(SceneTextureId)>;

// Quads without area are left out, and so, with a warning, are those without a texture.
DrawBatches build_draw_batches(const SceneFrame& frame, PixelSize viewport,
                               const TextureSizes& texture_sizes);

}  // namespace tova
