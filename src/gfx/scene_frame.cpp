/*
 * Decides without reading pixels whether two frames would draw alike, and holds small helpers for
 * looking up, checking and drawing a frame's textures. The comparisons lean towards "different": a
 * false difference costs one needless redraw, while a false match would leave a stale picture on
 * screen.
 */
#include "gfx/scene_frame.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"

namespace tova {
namespace {

// Pixels that a frame holds are never written to, so the same buffer means the same content.
bool same_texture(const FrameTexture& a, const FrameTexture& b) {
  return a.id == b.id && a.image.width == b.image.width && a.image.height == b.image.height &&
         a.image.pixels.shares_with(b.image.pixels);
}

}  // namespace

bool ClearColor::is_finite() const {
  return std::isfinite(r) && std::isfinite(g) && std::isfinite(b) && std::isfinite(a);
}

// The clear colour pulses by tiny steps. Channels in the same half of a level give the same byte.
bool ClearColor::gives_same_bytes(const ClearColor& other) const {
  // Half levels separate both the steps of truncation and those of rounding. 0.5 gives 255 and
  // 0.4999 gives 254, so they differ: both truncate to 127, but 0.5 rounds to 128. A NaN equals
  // nothing, not even itself.
  const auto same = [](double x, double y) { return std::floor(x * 510) == std::floor(y * 510); };
  return same(r, other.r) && same(g, other.g) && same(b, other.b) && same(a, other.a);
}

const FrameTexture* SceneFrame::find_texture(SceneTextureId id) const {
  const auto found = std::ranges::find(textures, id, &FrameTexture::id);
  return found == textures.end() ? nullptr : &*found;
}

bool same_picture(const SceneFrame& a, const SceneFrame& b) {
  return a.clear_color.gives_same_bytes(b.clear_color) && same_drawing(a, b);
}

bool same_drawing(const SceneFrame& a, const SceneFrame& b) {
  // Textures are compared in order and by buffer, not by revision, so equal bytes in two buffers
  // count as a change. The status text is left out.
  return a.size() == b.size() && a.raster_layer == b.raster_layer && a.commands == b.commands &&
         std::ranges::equal(a.textures, b.textures, same_texture);
}

Result<> check_frame_texture(const FrameTexture& texture) {
  const RgbaImage& image = texture.image;
  if (image.width == 0 || image.height == 0)
    return fail("texture {} has an empty size", texture.id);
  if (image.pixels.size() != image.stride() * image.height) {
    return fail("texture {} has {} bytes, expected {}", texture.id, image.pixels.size(),
                image.stride() * image.height);
  }
  return {};
}

void warn_of_missing_texture(SceneTextureId id) {
  TOVA_WARN(kRendererLog, "skipping sprite with missing texture {}; no diagnostic fallback drawn",
            id);
}

SpriteDraw whole_texture_draw(SceneTextureId tex, PixelSize size) {
  return {.tex = tex,
          .dst = {0, 0, static_cast<float>(size.width), static_cast<float>(size.height)},
          .src_uv = {0, 0, 1, 1},
          .src_px = PixelRect::whole(size),
          .tex_size = size,
          .cell = size};
}

}  // namespace tova
