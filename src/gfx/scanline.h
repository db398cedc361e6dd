// The compositor's inner loops, each over one row of pixels, in the widest SIMD that the processor
// has. Every width gives the same bytes.
#pragma once

#include <optional>
#include <span>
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

  // What the sampler would otherwise work out again on every row, filled by
  // `prepare_column_taps` for the instruction set in use: the weight of the first column, and for
  // each vector of pixels whose texels lie within one vector, the first texel of that vector and
  // where each pixel's two texels lie in it (else -1, and the texels are gathered).
  std::vector<float> left;
  std::vector<i32> load_at;
  std::vector<i32> first_in_load;
  std::vector<i32> second_in_load;
  size_t lanes = 0;
};

// For rows of `count` pixels from a texture `width` texels wide. The taps must have room for
// `kRowPadding` more.
void prepare_column_taps(ColumnTaps& columns, size_t count, u32 width);

// The same for picking the nearest texels at `columns.first` alone, which needs no other tap.
void prepare_nearest_columns(ColumnTaps& columns, size_t count, u32 width);

// The texels of a row at `columns.first`, as `pick_pixels` gives them, into `out`, which has room
// for `kRowPadding` more; so have the columns, whose padding must lie in the row. Prepared or not.
void pick_texels(u32* out, const u8* texels, const ColumnTaps& columns, size_t count);

// The most rows that one call samples.
inline constexpr size_t kMaxSharedRows = 2;

// Bilinear, with each texel also weighted by its alpha so that transparent ones give no colour.
// Samples the pixels `begin` to `end` of rows that all read the texture rows `upper` and `lower`,
// at the weights of the lower row that `lower_weights` gives (at most `kMaxSharedRows`), into the
// rows `out` (as many). The columns are those prepared for this width of texture; `begin` is a
// multiple of their lanes.
void sample_bilinear_rows(std::span<u32* const> out, std::span<const float> lower_weights,
                          size_t begin, size_t end, const u8* upper, const u8* lower,
                          const ColumnTaps& columns);

// The nearest texels along a line of normalised texture coordinates, displaced by the wave.
void sample_line(u32* out, size_t count, const RgbaImage& texture, Vec2f start, Vec2f step,
                 const std::optional<RasterWave>& fx);

}  // namespace tova
