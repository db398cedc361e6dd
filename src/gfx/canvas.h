// Draws single quads into pixels that someone else owns. Whatever a command's numbers, nothing is
// read outside its texture or written outside the canvas.
#pragma once

#include "gfx/scanline.h"

namespace tova {

class Canvas {
 public:
  // `stride` is in bytes.
  Canvas(u8* pixels, PixelSize size, size_t stride, PixelTarget target)
      : pixels_(pixels), size_(size), stride_(stride), target_(target) {}
  Canvas(RgbaImage& image, PixelTarget target)
      : Canvas(image.pixels.edit().data(), {image.width, image.height}, image.stride(), target) {}

  // `pixel` is in the target's own format.
  void clear(u32 pixel);

  // Coordinates are the canvas's pixels. Only a window smooths magnified sprites.
  void draw(const SpriteDraw& sprite, const RgbaImage& texture);
  void draw(const SolidQuad& quad);

 private:
  void draw_nearest(const SpriteDraw& sprite, const RgbaImage& texture, PixelRect area);
  void draw_smoothed(const SpriteDraw& sprite, const RgbaImage& texture, PixelRect area);
  void draw_transformed(const SpriteDraw& sprite, const RgbaImage& texture);

  // The texels of a texture row from the first to the last that is not transparent.
  struct TexelSpan {
    bool known = false;
    i32 begin = 0;
    i32 end = 0;
  };
  TexelSpan seen_texels(const RgbaImage& texture, i32 row);

  BlendStyle style_of(const SpriteDraw& sprite) const;
  void blend(i32 x, i32 y, const void* source, size_t count, const BlendStyle& style);

  u8* pixels_;
  PixelSize size_;
  size_t stride_;
  PixelTarget target_;
  std::vector<u32> row_ = std::vector<u32>(size_.width + kRowPadding);  // sampled texels
  std::vector<u32> shared_row_;         // a second row sampled with `row_`
  std::vector<TexelSpan> seen_texels_;  // by row, of the texture being smoothed
  ColumnTaps columns_;
};

}  // namespace tova
