/*
 * Draws soft-edged shapes on a canvas of floating-point colours. Everything ends in `shade`, which
 * asks a function for the colour of each pixel in a rectangle and blends it over what is there, so
 * later calls cover earlier ones. Ellipses, lines, boxes and polygons get there through `shape`,
 * with a function that is negative inside the outline; glows and text give their opacity directly.
 * Red, green and blue run from 0 to 255 but alpha from 0 to 1, until `image` packs them into
 * bytes.
 */
#include "painter.h"

#include <algorithm>
#include <cmath>

#include "base/arithmetic.h"
#include "font/text_render.h"
#include "gamekit/game_folder.h"

namespace tova::sample {
namespace {

float unit(float value) { return std::clamp(value, 0.0F, 1.0F); }
float length(float x, float y) { return std::sqrt(x * x + y * y); }

float distance_to_line(Spot p, Spot from, Spot to) {
  const Spot along{to.x - from.x, to.y - from.y};
  // The clamp keeps the nearest point on the segment, which rounds the ends of lines. The tiny
  // floor avoids a division by zero when both ends coincide.
  const float t = unit(((p.x - from.x) * along.x + (p.y - from.y) * along.y) /
                       std::max(along.x * along.x + along.y * along.y, 1e-6F));
  return length(p.x - from.x - t * along.x, p.y - from.y - t * along.y);
}

}  // namespace

Colour mix(Colour from, Colour to, float share) {
  // Callers may overshoot: a share above 1 gives `to`, one below 0 gives `from`. Alpha is mixed
  // too.
  const float t = unit(share);
  for (const auto channel : {&Colour::r, &Colour::g, &Colour::b, &Colour::a}) {
    from.*channel += (to.*channel - from.*channel) * t;
  }
  return from;
}

float scatter(int x, int y) {
  // Unsigned arithmetic wraps, so negative coordinates work as well, and the same pair gives the
  // same number on each run.
  u32 hash = static_cast<u32>(x) * 0x9E3779B1 + static_cast<u32>(y) * 0x85EBCA77;
  hash = (hash ^ hash >> 15) * 0x2C1B3C6D;
  hash = (hash ^ hash >> 12) * 0x297A2D39;
  return static_cast<float>(hash >> 16) / 65535;
}

float noise(float x, float y) {
  const int column = trunc_sat(std::floor(x));
  const int row = trunc_sat(std::floor(y));
  // The curve is flat at both ends, so neighbouring cells meet without a crease: 0.25 becomes
  // 0.156 and 0.5 stays 0.5.
  const auto ease = [](float t) { return t * t * (3 - 2 * t); };
  const auto across = [&](int at) {
    return std::lerp(scatter(column, at), scatter(column + 1, at), ease(x - std::floor(x)));
  };
  return std::lerp(across(row), across(row + 1), ease(y - std::floor(y)));
}

Painter::Painter(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, Colour(0, 0)) {}

void Painter::shade(Spot top_left, Spot bottom_right, const Shader& shader) {
  // Clipped to the canvas, so shapes may hang over its edges.
  const int right = std::min(trunc_sat(bottom_right.x), width_);
  const int bottom = std::min(trunc_sat(bottom_right.y), height_);
  for (int y = std::max(trunc_sat(top_left.y), 0); y < bottom; ++y) {
    for (int x = std::max(trunc_sat(top_left.x), 0); x < right; ++x) {
      const Colour paint = shader(static_cast<float>(x), static_cast<float>(y));
      // Also keeps the division below from meeting an alpha of zero.
      if (paint.a <= 0) continue;
      Colour& pixel = pixels_[static_cast<size_t>(y) * width_ + x];
      // Colours are not premultiplied, so the new paint's share is its part of the combined alpha.
      // Half-opaque paint on a half-opaque pixel gives 0.75 and a share of 2/3; on an empty pixel
      // the share is 1, and the blank canvas's black doesn't darken the edge. Alpha is set last
      // because `mix` has changed it.
      const float alpha = paint.a + pixel.a * (1 - paint.a);
      pixel = mix(pixel, paint, paint.a / alpha);
      pixel.a = alpha;
    }
  }
}

void Painter::shape(Spot top_left, Spot bottom_right, Colour colour,
                    const std::function<float(Spot)>& distance) {
  shade({top_left.x - 2, top_left.y - 2}, {bottom_right.x + 2, bottom_right.y + 2},
        [&](float x, float y) {
          // Measured at the pixel's centre: half a pixel inside is full colour, on the outline
          // half, and half a pixel outside nothing.
          return colour.faded(unit(0.5F - distance({x + 0.5F, y + 0.5F})));
        });
}

void Painter::ellipse(Spot centre, Spot radii, Colour colour) {
  shape({centre.x - radii.x, centre.y - radii.y}, {centre.x + radii.x, centre.y + radii.y}, colour,
        [&](Spot p) {
          // Exact for circles only. On a long ellipse the edge softens towards the tips: one pixel
          // beyond the end of a 120 by 22 ellipse counts as 0.18.
          return (length((p.x - centre.x) / radii.x, (p.y - centre.y) / radii.y) - 1) *
                 std::min(radii.x, radii.y);
        });
}

void Painter::glow(Spot centre, float radius, Colour colour) {
  shade({centre.x - radius, centre.y - radius}, {centre.x + radius, centre.y + radius},
        [&](float x, float y) {
          const float near = unit(1 - length(x - centre.x, y - centre.y) / radius);
          return colour.faded(near * near * near);
        });
}

void Painter::line(Spot from, Spot to, float thickness, Colour colour) {
  shape({std::min(from.x, to.x) - thickness, std::min(from.y, to.y) - thickness},
        {std::max(from.x, to.x) + thickness, std::max(from.y, to.y) + thickness}, colour,
        [&](Spot p) { return distance_to_line(p, from, to) - thickness / 2; });
}

void Painter::rounded_box(Spot top_left, Spot bottom_right, float radius, Colour colour) {
  shape(top_left, bottom_right, colour, [&](Spot p) {
    // The distance to an inner box, smaller by `radius` on each side, less the radius. A radius of
    // half the height gives round ends.
    return length(std::max({top_left.x + radius - p.x, p.x - bottom_right.x + radius, 0.0F}),
                  std::max({top_left.y + radius - p.y, p.y - bottom_right.y + radius, 0.0F})) -
           radius;
  });
}

// The outline closes itself, from the last corner to the first. `corners` must not be empty.
void Painter::polygon(const std::vector<Spot>& corners, Colour colour) {
  const auto [left, right] = std::ranges::minmax(corners, {}, &Spot::x);
  const auto [top, bottom] = std::ranges::minmax(corners, {}, &Spot::y);
  shape({left.x, top.y}, {right.x, bottom.y}, colour, [&](Spot p) {
    // Beyond half a pixel the distance no longer changes the colour, so 1 is far enough and edges
    // more than a pixel above or below are skipped.
    float nearest = 1;
    bool inside = false;
    Spot from = corners.back();
    for (const Spot to : corners) {
      if (p.y > std::min(from.y, to.y) - 1 && p.y < std::max(from.y, to.y) + 1) {
        nearest = std::min(nearest, distance_to_line(p, from, to));
      }
      // Counts the edges crossed on one side of the point; an odd number means inside. Horizontal
      // edges never pass this test, so the division is by a nonzero height.
      if ((from.y > p.y) != (to.y > p.y)) {
        inside ^= p.x < std::lerp(from.x, to.x, (p.y - from.y) / (to.y - from.y));
      }
      from = to;
    }
    return inside ? -nearest : nearest;
  });
}

void Painter::blob(std::vector<Spot> corners, Colour colour) {
  // Each round replaces a corner by two points, a quarter and three quarters along each edge, so 8
  // corners become 64.
  for (int round = 0; round < 3; ++round) {
    std::vector<Spot> worn;
    Spot from = corners.back();
    for (const Spot to : corners) {
      for (const float t : {0.25F, 0.75F}) {
        worn.push_back({std::lerp(from.x, to.x, t), std::lerp(from.y, to.y, t)});
      }
      from = to;
    }
    corners = std::move(worn);
  }
  polygon(corners, colour);
}

void Painter::text(Spot centre, u16 size, std::string_view text, Colour colour) {
  const TextImage glyphs = rasterize_text_or_blank(FontRegistry{}, {size, 0xFFFFFF, 0}, text);
  const Spot extent{static_cast<float>(glyphs.width), static_cast<float>(glyphs.height)};
  // Whole pixels, so that each canvas pixel reads exactly one glyph pixel and the text stays
  // sharp.
  const Spot at{std::floor(centre.x - extent.x / 2), std::floor(centre.y - extent.y / 2)};
  shade(at, {at.x + extent.x, at.y + extent.y}, [&](float x, float y) {
    const u8 alpha = glyphs.pixel(trunc_sat<u32>(x - at.x), trunc_sat<u32>(y - at.y))[3];
    return colour.faded(static_cast<float>(alpha) / 255);
  });
}

RgbaImage Painter::image() const {
  return gamekit::paint_image(width_, height_, [&](u32 x, u32 y) {
    const Colour pixel = pixels_[size_t{y} * width_ + x];
    // The half turns truncation into rounding.
    const auto byte = [](float value) -> u32 { return trunc_sat<u8>(value + 0.5F); };
    return byte(pixel.a * 255) << 24 | byte(pixel.r) << 16 | byte(pixel.g) << 8 | byte(pixel.b);
  });
}

}  // namespace tova::sample
