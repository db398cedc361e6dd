// The compositor's inner loops, each over one row of pixels, in the widest SIMD that the processor
// has. Every width gives the same bytes.
#pragma once

#include <optional>
#include <vector>

#include "gfx/scene_frame.h"

namespace tova {

enum class PixelTarget {
  Opaque,     // RGBA with alpha 255
  KeepAlpha,  // RGBA whose alpha is blended like a colour
  Window,     // 0x00RRGGBB; the tinted source is truncated to whole levels first
  Sum,        // premultiplied RGBA that layers are added to, whatever their mode
};

struct BlendStyle {
  u32 mode = draw_mode::kNormal;
  ColorF tint;
  PixelTarget target = PixelTarget::Opaque;
};

// `src` is RGBA with straight alpha.
void blend_row(u8* dst, const u8* src, size_t count, const BlendStyle& style);

// Turns premultiplied RGBA into straight.
void unpremultiply_row(u8* pixels, size_t count);

// The samplers work on whole vectors: their outputs and column tables need this much room to spare.
inline constexpr size_t kRowPadding = 64;

// For each output pixel the two texel columns round it, and the weight of the second.
struct ColumnTaps {
  std::vector<i32> first;
  std::vector<i32> second;
  std::vector<float> weight;
};

// Bilinear, with each texel also weighted by its alpha so that transparent ones give no colour.
// `upper` and `lower` are rows of `width` texels.
void sample_bilinear_row(u32* out, size_t count, const u8* upper, const u8* lower, u32 width,
                         float lower_weight, const ColumnTaps& columns);

// The nearest texels along a line of normalised texture coordinates, displaced by the wave.
void sample_line(u32* out, size_t count, const RgbaImage& texture, Vec2f start, Vec2f step,
                 const std::optional<RasterWave>& fx);

}  // namespace tova
