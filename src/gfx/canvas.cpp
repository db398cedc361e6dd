#include "gfx/canvas.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/arithmetic.h"
#include "gfx/pixel.h"
#include "gfx/quad.h"

namespace tova {
namespace {

// Pixel centres this far outside a transformed quad, as a fraction of its side, still count.
constexpr double kEdgeTolerance = 1e-5;

// Maps pixels to texels along one axis of an upright quad.
struct SampleAxis {
  struct Taps {
    i32 first;
    i32 second;
    float weight;  // of the second
  };

  float source_length() const { return static_cast<float>(std::max<i64>(i64{end} - begin, 1)); }
  bool is_magnified() const { return length > source_length() * kSmoothAbove; }

  float position(i32 pixel) const {
    const float fraction = clamp_to((static_cast<float>(pixel) + 0.5f - start) / length, 1.0f);
    return fraction * source_length() + static_cast<float>(std::max(begin, 0));
  }

  i32 in_texture(i64 texel) const { return static_cast<i32>(std::clamp<i64>(texel, 0, size - 1)); }
  i32 nearest(i32 pixel) const { return in_texture(trunc_sat(position(pixel))); }

  Taps around(i32 pixel) const {
    const auto in_source = [&](i64 texel) {
      return in_texture(std::max<i64>(std::min(texel, i64{end} - 1), begin));
    };
    const float centre = position(pixel) - 0.5f;
    const float first = std::floor(centre);
    return {in_source(trunc_sat(first)), in_source(i64{trunc_sat(first)} + 1), centre - first};
  }

  float start;  // on the canvas
  float length;
  i32 begin;  // in the texture
  i32 end;
  u32 size;
};

// Whether a transparent source leaves what lies below as it is.
bool keeps_under_transparent(u32 mode) {
  return mode <= draw_mode::kAdditive || mode > draw_mode::kCopy;
}

SampleAxis across(const SpriteDraw& sprite, const RgbaImage& texture) {
  return {sprite.dst.x, sprite.dst.w, sprite.src_px.left, sprite.src_px.right, texture.width};
}

SampleAxis down(const SpriteDraw& sprite, const RgbaImage& texture) {
  return {sprite.dst.y, sprite.dst.h, sprite.src_px.top, sprite.src_px.bottom, texture.height};
}

// How far along one side of a parallelogram, from 0 to 1, a pixel's centre lies.
struct SideFraction {
  SideFraction(Vec2f origin, Vec2f other_side, double determinant)
      : per_x(other_side.y / determinant),
        per_y(-other_side.x / determinant),
        base((0.5 - origin.x) * per_x + (0.5 - origin.y) * per_y) {}

  double at(double x, double y) const { return base + x * per_x + y * per_y; }

  // Narrows the columns `first` to `last` of row `y` to those where the fraction is in range.
  void narrow(i32 y, double& first, double& last) const {
    const double to_low = -kEdgeTolerance - at(0, y);
    const double to_high = 1 + kEdgeTolerance - at(0, y);
    if (per_x != 0) {
      first = std::max(first, std::ceil((per_x > 0 ? to_low : to_high) / per_x));
      last = std::min(last, std::floor((per_x > 0 ? to_high : to_low) / per_x));
    } else if (to_low > 0 || to_high < 0) {
      last = -1;
    }
  }

  double per_x;
  double per_y;
  double base;
};

}  // namespace

void Canvas::clear(u32 pixel) {
  if (clip_.empty()) return;
  const auto row = [&](i32 y) { return pixels_ + y * stride_ + clip_.left * kBytesPerPixel; };
  fill_pixels(row(clip_.top), clip_.width(), pixel);
  for (i32 y = clip_.top + 1; y < clip_.bottom; ++y) {
    std::memcpy(row(y), row(clip_.top), clip_.width() * kBytesPerPixel);
  }
}

void Canvas::draw(const SpriteDraw& sprite, const RgbaImage& texture) {
  if (is_transformed(sprite)) return draw_transformed(sprite, texture);
  const PixelRect area = covered_pixels(sprite.dst, size_);
  if (area.empty() || sprite.dst.w < kNearZero || sprite.dst.h < kNearZero) return;
  const PixelRect part = area.within(clip_);
  const bool smoothed =
      sprite.smooth && target_ == PixelTarget::Window &&
      (across(sprite, texture).is_magnified() || down(sprite, texture).is_magnified());
  // Kept samples are asked for even where none are drawn, so that they stay.
  if (smoothed) return draw_smoothed(sprite, texture, area, part);
  if (!part.empty()) draw_nearest(sprite, texture, part);
}

void Canvas::draw(const SolidQuad& quad) {
  const PixelRect area = covered_pixels(quad.dst, size_).within(clip_);
  if (area.empty()) return;
  // A window takes the colour as bytes; a picture takes it unrounded, as a tint of white.
  const bool as_bytes = target_ == PixelTarget::Window;
  const ColorF& c = quad.color;
  const auto level = [](float value) { return round_to_byte(value * 255); };
  std::ranges::fill(
      row_, as_bytes ? pack_pixel(level(c.r), level(c.g), level(c.b), level(c.a)) : ~u32{0});
  const BlendStyle style{draw_mode::kNormal, as_bytes ? ColorF{} : c, target_};
  for (i32 y = area.top; y < area.bottom; ++y)
    blend(area.left, y, row_.data(), area.width(), style);
}

void Canvas::draw_nearest(const SpriteDraw& sprite, const RgbaImage& texture, PixelRect area) {
  const SampleAxis x_axis = across(sprite, texture);
  const SampleAxis y_axis = down(sprite, texture);
  const BlendStyle style = style_of(sprite);
  std::vector<i32>& columns = columns_.first;
  columns.assign(row_.size(), 0);
  bool unscaled = true;
  for (i32 i = 0; i < area.width(); ++i) {
    columns[i] = x_axis.nearest(area.left + i);
    unscaled &= columns[i] == columns[0] + i;
  }
  const size_t count = area.width();
  if (!unscaled) prepare_nearest_columns(columns_, count, texture.width);
  const u8* sampled = nullptr;  // the texture row that `row_` holds
  for (i32 y = area.top; y < area.bottom; ++y) {
    const u8* const texels = texture.pixel(0, y_axis.nearest(y));
    if (unscaled) {
      blend(area.left, y, texels + columns[0] * kBytesPerPixel, count, style);
      continue;
    }
    if (std::exchange(sampled, texels) != texels) pick_texels(row_.data(), texels, columns_, count);
    blend(area.left, y, row_.data(), count, style);
  }
}

void Canvas::draw_smoothed(const SpriteDraw& sprite, const RgbaImage& texture, PixelRect area,
                           PixelRect part) {
  const BlendStyle style = style_of(sprite);
  SampledSprites::Samples* keeping = nullptr;
  if (kept_) {
    const SampledSprites::Key key{texture, sprite.src_px, sprite.dst, size_,
                                  keeps_under_transparent(style.mode)};
    if (const auto* samples = kept_->find(sprite.tex, key)) {
      return blend_samples(*samples, part, style);
    }
    // A sprite drawn in part, as a line of text is while it is revealed, may well change again
    // before it is drawn whole.
    if (part == area) keeping = kept_->reserve(sprite.tex, area);
  }
  if (!part.empty()) sample_smoothed(sprite, texture, part, style, keeping);
}

void Canvas::sample_smoothed(const SpriteDraw& sprite, const RgbaImage& texture, PixelRect area,
                             const BlendStyle& style, SampledSprites::Samples* keeping) {
  const bool skips_transparent = keeps_under_transparent(style.mode);
  const SampleAxis x_axis = across(sprite, texture);
  const SampleAxis y_axis = down(sprite, texture);
  columns_.first.assign(row_.size(), 0);
  columns_.second.assign(row_.size(), 0);
  columns_.weight.assign(row_.size(), 0);
  for (i32 i = 0; i < area.width(); ++i) {
    const SampleAxis::Taps taps = x_axis.around(area.left + i);
    columns_.first[i] = taps.first;
    columns_.second[i] = taps.second;
    columns_.weight[i] = taps.weight;
  }
  prepare_column_taps(columns_, area.width(), texture.width);
  seen_texels_.assign(texture.height, {});
  shared_row_.resize(row_.size());
  for (i32 y = area.top; y < area.bottom;) {
    // Neighbouring rows of a magnified sprite read the same two texture rows: they are sampled
    // together.
    const SampleAxis::Taps rows = y_axis.around(y);
    std::array<float, kMaxSharedRows> weights{rows.weight};
    size_t shared = 1;
    for (; shared < kMaxSharedRows && y + static_cast<i32>(shared) < area.bottom; ++shared) {
      const SampleAxis::Taps next = y_axis.around(y + static_cast<i32>(shared));
      if (next.first != rows.first || next.second != rows.second) break;
      weights[shared] = next.weight;
    }
    auto [begin, end] = std::pair<size_t, size_t>(0, area.width());
    if (skips_transparent) {
      // A pixel whose taps are all transparent comes out transparent, and changes nothing: the
      // columns that reach a texel that is not lie between these two, as columns go in order.
      const TexelSpan upper = seen_texels(texture, rows.first);
      const TexelSpan lower = seen_texels(texture, rows.second);
      const i32 low = std::min(upper.begin, lower.begin);
      const i32 high = std::max(upper.end, lower.end);
      // How many of the row's columns have a tap of `texels` below `limit`.
      const auto below = [&](const std::vector<i32>& texels, i32 limit) {
        const auto from = texels.begin();
        return static_cast<size_t>(
            std::partition_point(from, from + area.width(), [&](i32 t) { return t < limit; }) -
            from);
      };
      begin = below(columns_.second, low);
      end = below(columns_.first, high);
      begin -= begin % std::max<size_t>(columns_.lanes, 1);
      if (low >= high) end = begin;
    }
    std::array<u32*, kMaxSharedRows> out = {row_.data(), shared_row_.data()};
    if (keeping) {
      for (size_t r = 0; r < shared; ++r) {
        const size_t kept_row = static_cast<size_t>(y - area.top) + r;
        out[r] = keeping->row(kept_row);
        keeping->spans[kept_row] = {static_cast<u32>(begin), static_cast<u32>(end)};
      }
    }
    if (begin < end) {
      sample_bilinear_rows({out.data(), shared}, {weights.data(), shared}, begin, end,
                           texture.pixel(0, rows.first), texture.pixel(0, rows.second), columns_);
      for (size_t r = 0; r < shared; ++r) {
        blend(area.left + static_cast<i32>(begin), y + static_cast<i32>(r), out[r] + begin,
              end - begin, style);
      }
    }
    y += static_cast<i32>(shared);
  }
}

void Canvas::blend_samples(const SampledSprites::Samples& samples, PixelRect part,
                           const BlendStyle& style) {
  const PixelRect& area = samples.area;
  for (i32 y = part.top; y < part.bottom; ++y) {
    const auto row = static_cast<size_t>(y - area.top);
    const SampledSprites::Samples::Span span = samples.spans[row];
    const i64 begin = std::max<i64>(span.begin, i64{part.left} - area.left);
    const i64 end = std::min<i64>(span.end, i64{part.right} - area.left);
    if (begin < end) {
      blend(area.left + static_cast<i32>(begin), y, samples.row(row) + begin,
            static_cast<size_t>(end - begin), style);
    }
  }
}

Canvas::TexelSpan Canvas::seen_texels(const RgbaImage& texture, i32 row) {
  TexelSpan& span = seen_texels_[row];
  if (span.known) return span;
  const u8* const texels = texture.pixel(0, row);
  const auto seen = [&](i32 x) { return texels[x * kBytesPerPixel + kAlpha] != 0; };
  const auto width = static_cast<i32>(texture.width);
  i32 begin = 0;
  while (begin < width && !seen(begin)) ++begin;
  i32 end = width;
  while (end > begin && !seen(end - 1)) --end;
  span = {true, begin, end};
  return span;
}

// Rotation and the wave both leave the quad a parallelogram, so one affine map serves both of its
// triangles, and what it covers of a row is one run of pixels.
void Canvas::draw_transformed(const SpriteDraw& sprite, const RgbaImage& texture) {
  const QuadCorners corners = project_quad(sprite, true);
  const Vec2f origin = corners[0];
  const Vec2f top{corners[1].x - origin.x, corners[1].y - origin.y};
  const Vec2f left{corners[2].x - origin.x, corners[2].y - origin.y};
  const double determinant = double{top.x} * left.y - double{top.y} * left.x;
  if (!std::isfinite(determinant) || std::abs(determinant) < kNearZero) return;
  const SideFraction s(origin, left, determinant);
  const SideFraction t(origin, top, -determinant);
  const QuadRect& uv = sprite.src_uv;
  const auto point = [](double x, double y) {
    return Vec2f{static_cast<float>(x), static_cast<float>(y)};
  };
  const PixelRect area = quad_bounds(corners, size_).within(clip_);
  for (i32 y = area.top; y < area.bottom; ++y) {
    double first = area.left;
    double last = area.right - 1;
    s.narrow(y, first, last);
    t.narrow(y, first, last);
    if (first > last) continue;
    const auto count = static_cast<size_t>(last - first) + 1;
    sample_line(row_.data(), count, texture,
                point(uv.x + s.at(first, y) * uv.w, uv.y + t.at(first, y) * uv.h),
                point(s.per_x * uv.w, t.per_x * uv.h), sprite.fx);
    blend(static_cast<i32>(first), y, row_.data(), count, style_of(sprite));
  }
}

BlendStyle Canvas::style_of(const SpriteDraw& sprite) const {
  return {sprite.is_opaque() ? draw_mode::kCopy : sprite.mode, sprite.tint(), target_};
}

void Canvas::blend(i32 x, i32 y, const void* source, size_t count, const BlendStyle& style) {
  blend_row(pixels_ + y * stride_ + x * kBytesPerPixel, static_cast<const u8*>(source), count,
            style);
}

}  // namespace tova
