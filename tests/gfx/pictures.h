// Small pictures and frames for the graphics tests and benchmarks.
#pragma once

#include <array>
#include <random>

#include "gfx/pixel.h"
#include "gfx/scene_frame.h"
#include "gfx/surface_ops.h"

namespace tova::test {

using Texel = std::array<int, 4>;

inline Texel texel(const RgbaImage& image, size_t x, size_t y) {
  const u8* p = image.pixel(x, y);
  return {p[kRed], p[kGreen], p[kBlue], p[kAlpha]};
}

// `argb` gives 0xAARRGGBB for a column and a row.
template <typename Paint>
RgbaImage painted(u32 width, u32 height, Paint argb) {
  RgbaImage image = *RgbaImage::transparent(width, height);
  u8* const pixels = image.pixels.edit().data();
  for (u32 i = 0; i < width * height; ++i) {
    store_pixel(pixels + i * kBytesPerPixel, swap_red_blue(argb(i % width, i / width)));
  }
  return image;
}

inline RgbaImage noise(u32 width, u32 height, u32 seed, u32 set_bits = 0) {
  std::mt19937 random(seed);
  return painted(width, height, [&](u32, u32) { return static_cast<u32>(random()) | set_bits; });
}

// Adds the picture as a new texture and gives its command, for the caller to adjust.
inline SpriteDraw& add_layer(SceneFrame& frame, const RgbaImage& image) {
  const SceneTextureId id = frame.textures.size() + 1;
  frame.textures.push_back({id, 1, image});
  return std::get<SpriteDraw>(
      frame.commands.emplace_back(whole_texture_draw(id, {image.width, image.height})));
}

inline SpriteHandle add_sprite(SpriteStore& store, const RgbaImage& image, Vec3f pos = {}) {
  return *create_rgba_sprite_with_placement(store, image, pos, 0, "picture");
}

// A background, a figure clear at its sides and fading in, a message window with a line of text,
// an unsmoothed badge, a box and a brightening glow, on a logical screen of 32 x 18.
inline SceneFrame conversation_scene() {
  SceneFrame frame{.clear_color = {0.1, 0.2, 0.3}, .width = 32, .height = 18};
  add_layer(frame, noise(32, 18, 1, kAlphaBits)).smooth = true;
  SpriteDraw& figure =
      add_layer(frame, painted(10, 16, [](u32 x, u32 y) {
                  return (x < 3 || x > 7 ? 0u : 0xFF000000) | (x * 25) << 16 | (y * 15) << 8;
                }));
  figure.dst = {11.5f, 2, 10, 16};
  figure.color.a = 0.6f;
  figure.smooth = true;
  SpriteDraw& window = add_layer(frame, noise(28, 6, 3));
  window.dst = {2, 11, 28, 6};
  window.smooth = true;
  SpriteDraw& badge = add_layer(frame, noise(4, 4, 4, kAlphaBits));
  badge.dst = {1, 1, 4, 4};
  frame.commands.emplace_back(SolidQuad{{25.3f, 1.6f, 4, 3}, {1, 0.5f, 0, 0.5f}});
  SpriteDraw& glow = add_layer(frame, noise(6, 6, 5));
  glow.dst = {24, 4, 6, 6};
  glow.mode = draw_mode::kAdditive;
  glow.smooth = true;
  return frame;
}

}  // namespace tova::test
