// Draws single quads into pixels that someone else owns. Whatever a command's numbers, nothing is
// read outside its texture or written outside the canvas.
#pragma once

#include "gfx/sampled_sprites.h"
#include "gfx/scanline.h"

namespace tova {

class Canvas {
 public:
  // `stride` is in bytes.
  Canvas(u8* pixels, PixelSize size, size_t stride, PixelTarget target)
      : pixels_(pixels), size_(size), stride_(stride), target_(target) {}
  Canvas(RgbaImage& image, PixelTarget target)
      : Canvas(image.pixels.edit().data(), {image.width, image.height}, image.stride(), target) {}

  // Confines drawing, clearing too, to a part of the canvas, and leaves the rest as it is. Every
  // pixel of the part comes out as it would if the whole were drawn.
  void clip_to(PixelRect part) { clip_ = part.within(PixelRect::whole(size_)); }

  // Takes the samples of smoothed sprites from `kept` where it has them, and keeps there those of
  // sprites drawn whole. It must outlive the canvas.
  void keep_samples_in(SampledSprites& kept) { kept_ = &kept; }

  // `pixel` is in the target's own format.
  void clear(u32 pixel);

  // Coordinates are the canvas's pixels. Only a window smooths magnified sprites.
  void draw(const SpriteDraw& sprite, const RgbaImage& texture);
  void draw(const SolidQuad& quad);

 private:
  void draw_nearest(const SpriteDraw& sprite, const RgbaImage& texture, PixelRect area);
  // `area` is all that the sprite covers, and `part` what of it is drawn.
  void draw_smoothed(const SpriteDraw& sprite, const RgbaImage& texture, PixelRect area,
                     PixelRect part);
  // Samples `area` and blends it, and keeps the samples in `keeping` when given, which is then
  // for all that the sprite covers.
  void sample_smoothed(const SpriteDraw& sprite, const RgbaImage& texture, PixelRect area,
                       const BlendStyle& style, SampledSprites::Samples* keeping);
  void blend_samples(const SampledSprites::Samples& samples, PixelRect part,
                     const BlendStyle& style);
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
  PixelRect clip_ = PixelRect::whole(size_);
  SampledSprites* kept_ = nullptr;
  std::vector<u32> row_ = std::vector<u32>(size_.width + kRowPadding);  // sampled texels
  std::vector<u32> shared_row_;         // a second row sampled with `row_`
  std::vector<TexelSpan> seen_texels_;  // by row, of the texture being smoothed
  ColumnTaps columns_;
};

}  // namespace tova
