/*
 * Corners of quad space pass through the optional wave, are scaled to the destination, turned
 * about its centre and moved into place, in that order. The bounds functions then reduce corners
 * or a plain rectangle to whole pixels held to the image, through one helper that rounds outwards,
 * so partly covered pixels count.
 */
#include "gfx/quad.h"

#include <cmath>
#include <limits>

#include "gfx/pixel.h"
#include "gfx/wave.h"

namespace tova {
namespace {

constexpr float kUnitsPerTurn = 512;

PixelRect touched_pixels(Vec2f low, Vec2f high, PixelSize image) {
  const auto edge = [](float value, u32 limit) {
    // A double holds every u32 limit exactly, which a float does not above 2^24.
    return static_cast<i32>(clamp_to<double>(value, limit));
  };
  return {edge(std::floor(low.x), image.width), edge(std::floor(low.y), image.height),
          edge(std::ceil(high.x), image.width), edge(std::ceil(high.y), image.height)};
}

}  // namespace

float rotation_within_turn(float rotation) {
  if (rotation == 0) return 0;
  // `fmod` keeps the sign of its input: 600 gives 88, but -100 stays -100 and needs a turn added,
  // giving 412.
  const float rest = std::fmod(rotation, kUnitsPerTurn);
  return rest < 0 ? rest + kUnitsPerTurn : rest;
}

bool is_transformed(const SpriteDraw& draw) {
  return draw.fx || rotation_within_turn(draw.rotation.z) != 0;
}

float wave_at(float coordinate, float phase) {
  const float turns =
      (coordinate * wave::kSteps + phase * wave::kSteps) * wave::kTurnsPerStep + wave::kLead;
  // Taking off the floor leaves a fraction from 0 even for negative turns (-0.25 gives 0.75), so
  // the polynomial below sees only angles within half a turn of zero.
  const float angle = (turns - std::floor(turns)) * wave::kTau - wave::kPi;
  float cosine = 0;
  for (const float term : wave::kCosineTerms) cosine = cosine * (angle * angle) + term;
  return cosine;
}

Vec2f project_quad_corner(Vec2f corner, const SpriteDraw& draw, bool wave_on) {
  if (wave_on && draw.fx) {
    const RasterWave& fx = *draw.fx;
    // Both sums read the corner as it came in, since the new value is built before it is assigned.
    corner = {corner.x + wave_at(corner.y * 0.5f, fx.phase) * fx.amp_x * wave::kGain,
              corner.y + wave_at(corner.x * 0.5f, fx.phase) * fx.amp_y * wave::kGain};
  }
  const QuadRect& dst = draw.dst;
  const float x = corner.x * dst.w * 0.5f;
  // Quad space has y up and pixels have y down. Unrotated, corner (-1, 1) of a 100 by 40 quad at
  // (10, 20) becomes (-50, -20), then (10, 20) once the centre (60, 40) is added.
  const float y = -corner.y * dst.h * 0.5f;
  const float angle = draw.rotation.z * kRadiansPerRotationUnit;
  const float cos = std::cos(angle);
  const float sin = std::sin(angle);
  return {x * cos - y * sin + (dst.x + dst.w * 0.5f), x * sin + y * cos + (dst.y + dst.h * 0.5f)};
}

QuadCorners project_quad(const SpriteDraw& draw, bool wave_on) {
  QuadCorners corners = {{{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}};
  for (Vec2f& corner : corners) corner = project_quad_corner(corner, draw, wave_on);
  return corners;
}

PixelRect quad_bounds(std::span<const Vec2f> corners, PixelSize image) {
  constexpr float kFar = std::numeric_limits<float>::infinity();
  Vec2f low{kFar, kFar};
  Vec2f high{-kFar, -kFar};
  for (const Vec2f corner : corners) {
    // `fmin` and `fmax` return the other operand when one is NaN, so the infinite starting values
    // give way to the first real number.
    low = {std::fmin(low.x, corner.x), std::fmin(low.y, corner.y)};
    high = {std::fmax(high.x, corner.x), std::fmax(high.y, corner.y)};
  }
  return touched_pixels(low, high, image);
}

PixelRect covered_pixels(QuadRect rect, PixelSize image) {
  // Written as a negation so that a NaN size is turned away too.
  if (!(rect.w > 0 && rect.h > 0)) return {};
  return touched_pixels({rect.x, rect.y}, {rect.x + rect.w, rect.y + rect.h}, image);
}

}  // namespace tova
