/*
 * Turns each drawable command into one batch and six vertices, in the frame's order.
 * `build_draw_batches` visits the commands with a single `BatchBuilder`, which collects the output
 * and counts the commands. Corners go from logical pixels to clip space on the way, except under a
 * wave, where the vertices are a unit quad and the real corners travel in the uniforms.
 */
#include "platform/gpu/draw_batches.h"

#include <cmath>

#include "gfx/pixel.h"
#include "gfx/quad.h"

namespace tova {
namespace {

enum Corner : size_t { kTopLeft, kTopRight, kBottomLeft, kBottomRight };
// Two triangles that share the diagonal from top left to bottom right. The indices fit any
// `QuadCorners` in the order of `Corner`, so positions and texture coordinates must both keep to
// it.
constexpr Corner kTriangles[kVerticesPerQuad] = {kTopLeft, kTopRight,    kBottomRight,
                                                 kTopLeft, kBottomRight, kBottomLeft};
constexpr QuadCorners kUnitQuad = {{{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}};

bool has_area(QuadRect rect) {
  return std::abs(rect.w) > kNearZero && std::abs(rect.h) > kNearZero;
}

QuadCorners corners_of(QuadRect r) {
  return {{{r.x, r.y}, {r.x + r.w, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}}};
}

Vec2f as_floats(PixelSize size) {
  return {static_cast<float>(size.width), static_cast<float>(size.height)};
}

// Being opaque wins over the sprite's own mode; 0 and values above `kCopy` become normal, which
// keeps the batch's mode within its range.
u32 batch_mode(const SpriteDraw& sprite) {
  if (sprite.is_opaque()) return draw_mode::kCopy;
  return sprite.mode == 0 || sprite.mode > draw_mode::kCopy ? draw_mode::kNormal : sprite.mode;
}

// Half a texel, so that filtering takes nothing from the neighbouring cell of a sheet.
QuadRect inset(QuadRect uv, Vec2f texture) {
  // The quarter is for narrow sources: one texel of 64 would shrink to nothing if half a texel
  // went from each side, but this way keeps half its width.
  const float x = std::min(0.5f / texture.x, 0.25f * uv.w);
  const float y = std::min(0.5f / texture.y, 0.25f * uv.h);
  return {uv.x + x, uv.y + y, uv.w - 2 * x, uv.h - 2 * y};
}

// Coefficients that take the unit quad's x and y to clip space: half the top edge, half the left
// edge, and the centre. A quad from x 0 to 1 gives 0.5, 0, 0.5 for its x row.
RasterUniforms raster_uniforms(const RasterWave& wave, const QuadCorners& c) {
  const auto row = [&](float Vec2f::*axis) {
    return std::array<float, 4>{(c[kTopRight].*axis - c[kTopLeft].*axis) / 2,
                                (c[kTopLeft].*axis - c[kBottomLeft].*axis) / 2,
                                (c[kTopLeft].*axis + c[kBottomRight].*axis) / 2, 0};
  };
  return {{wave.phase, wave.amp_x, wave.amp_y, 0}, row(&Vec2f::x), row(&Vec2f::y)};
}

struct BatchBuilder {
  void operator()(const SolidQuad& quad) {
    if (has_area(quad.dst)) push({}, to_clip(corners_of(quad.dst)), {0, 0, 1, 1}, quad.color);
  }

  void operator()(const SpriteDraw& sprite) {
    if (!has_area(sprite.dst) || !has_area(sprite.src_uv)) return;
    const std::optional<PixelSize> size = texture_sizes(sprite.tex);
    if (!size) return warn_of_missing_texture(sprite.tex);

    const bool smooth = sprite.smooth && !sprite.fx && is_magnified(sprite, as_floats(*size));
    DrawBatch batch{smooth ? DrawBatch::Linear : DrawBatch::Nearest, sprite.tex,
                    batch_mode(sprite)};
    const QuadCorners corners = to_clip(project_quad(sprite, false));
    if (sprite.fx) batch.raster = raster_uniforms(*sprite.fx, corners);
    push(batch, sprite.fx ? kUnitQuad : corners,
         smooth ? inset(sprite.src_uv, as_floats(*size)) : sprite.src_uv, sprite.tint());
  }

  // Compares viewport pixels with source texels; enlargement along one axis is enough.
  bool is_magnified(const SpriteDraw& sprite, Vec2f texture) const {
    return sprite.dst.w * (viewport.x / logical.x) > sprite.src_uv.w * texture.x * kSmoothAbove ||
           sprite.dst.h * (viewport.y / logical.y) > sprite.src_uv.h * texture.y * kSmoothAbove;
  }

  QuadCorners to_clip(QuadCorners corners) const {
    // Clip space runs from -1 to 1 with y upwards: in 800 by 600, the point (200, 150) becomes
    // (-0.5, 0.5).
    for (Vec2f& c : corners) c = {c.x / logical.x * 2 - 1, 1 - c.y / logical.y * 2};
    return corners;
  }

  void push(DrawBatch batch, const QuadCorners& positions, QuadRect uv, ColorF color) {
    for (float* channel : {&color.r, &color.g, &color.b, &color.a})
      *channel = clamp_to(*channel, 1.f);
    // Taken before the vertices are appended, so the third quad starts at 12.
    batch.first_vertex = static_cast<u32>(out.vertices.size());
    batch.command = command;
    out.batches.push_back(batch);
    const QuadCorners uvs = corners_of(uv);
    for (const Corner c : kTriangles) out.vertices.push_back({positions[c], uvs[c], color});
  }

  Vec2f logical;
  Vec2f viewport;
  const TextureSizes& texture_sizes;
  u32 command = 0;
  DrawBatches out;
};

}  // namespace

DrawBatches build_draw_batches(const SceneFrame& frame, PixelSize viewport,
                               const TextureSizes& texture_sizes) {
  BatchBuilder builder{as_floats(frame.size()), as_floats(viewport), texture_sizes};
  builder.out.vertices.reserve(frame.commands.size() * kVerticesPerQuad);
  builder.out.batches.reserve(frame.commands.size());
  for (const DrawCommand& command : frame.commands) {
    std::visit(builder, command);
    // Counts skipped commands as well, so `batch.command` stays an index into the frame's list.
    ++builder.command;
  }
  return std::move(builder.out);
}

}  // namespace tova
