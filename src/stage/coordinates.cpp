/*
 * Converts points between the script, native and screen spaces, with `rescale` as the common step.
 * Grid codes are first resolved to a corner in screen pixels, and `convert_aspect_position` then
 * takes that corner to native space. The extents of the space converted from are divisors, so they
 * must not be zero.
 */
#include "stage/coordinates.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "base/log.h"

namespace tova {
namespace {

Vec2f extent(PixelSize size) {
  return {static_cast<float>(size.width), static_cast<float>(size.height)};
}

i32 grid_x(i32 column, i32 width, i32 screen_width) {
  if (column < 0) return -width;
  if (column > kLastGridColumn) return screen_width;
  // Centres the picture on the column: column 10, width 400 and a screen of 1920 give 960 - 200 =
  // 760. Multiplying first keeps the division from losing the remainder too early.
  return saturating_mul(column, screen_width) / kLastGridColumn - width / 2;
}

i32 grid_y(i32 code, i32 height, i32 screen_height) {
  if (code < 0) return -height;
  if (code == 0) return 0;
  // Code 1 leaves the lower half of the picture below the screen, while code 2 sets it flush with
  // the bottom. From 3 on the code is a distance from the top plus 2, so 102 means 100.
  if (code == 1) return screen_height - height / 2;
  if (code == 2) return screen_height - height;
  return code - 2;
}

}  // namespace

Vec3f rescale(Vec3f point, PixelSize from, PixelSize to) {
  const Vec2f old_extent = extent(from);
  const Vec2f new_extent = extent(to);
  return {point.x * new_extent.x / old_extent.x, point.y * new_extent.y / old_extent.y, point.z};
}

Vec2f scale_factors(PixelSize from, PixelSize to) {
  const Vec3f unit = rescale({1, 1, 0}, from, to);
  return {unit.x, unit.y};
}

i32 script_to_native(i32 length) { return trunc_sat(static_cast<float>(length) * kScriptToNative); }

Vec2i script_to_screen(Vec2i point, PixelSize screen) {
  const auto scaled = [](i32 value, float factor) {
    return value > kLargestScaledCoordinate ? value : trunc_sat(static_cast<float>(value) * factor);
  };
  const Vec2f factors = scale_factors(kScriptSpace, screen);
  return {scaled(point.x, factors.x), scaled(point.y, factors.y)};
}

Vec2i grid_position(Vec2i codes, PixelSize picture, PixelSize screen) {
  return {grid_x(codes.x, saturate<i32>(picture.width), saturate<i32>(screen.width)),
          grid_y(codes.y, saturate<i32>(picture.height), saturate<i32>(screen.height))};
}

Vec3f convert_aspect_position(const SlotPlacement& placement, PixelSize picture, PixelSize screen) {
  const auto [mode, x, y, z, size, origin] = placement;
  // This test must come before the one for large coordinates, which `kOwnOrigin` would also pass.
  if (x == kOwnOrigin && y == kOwnOrigin) {
    return rescale(to_vec3f(origin.x, origin.y, z), screen, kNativeSpace);
  }
  if (mode == PlacementMode::Grid) {
    const Vec2i corner = grid_position({x, y}, picture, screen);
    return rescale(to_vec3f(corner.x, corner.y, 0), screen, kNativeSpace);
  }
  // Here x decides for both axes: (5000, 100) stays as it is, while (200, 100) becomes (300, 150).
  if (x > kLargestScaledCoordinate) return to_vec3f(x, y, z);
  return to_vec3f(script_to_native(x), script_to_native(y), z);
}

std::optional<Vec2f> aspect_convert(Vec2f point, u32 type, PixelRect content, PixelSize screen) {
  if (type == 0 || type > 4) return std::nullopt;
  const auto length = [](i64 span) { return static_cast<float>(std::max<i64>(std::abs(span), 1)); };
  const Vec2f whole = extent(screen);
  const Vec2f center{whole.x / 2, whole.y / 2};
  const Vec2f share{length(content.width()) / whole.x, length(content.height()) / whole.y};
  // The content counts as centred; just its size matters. A width of 1440 on a 1920 screen gives a
  // share of 0.75 and a margin of 240, so type 1 moves x 100 to 340 and x 1800 to 1560, while type
  // 4 takes 100 to 315.
  const Vec2f margin{center.x - center.x * share.x, center.y - center.y * share.y};

  Vec2f moved = point;
  if (type == 1 || type == 2) moved.x += point.x <= center.x ? margin.x : -margin.x;
  if (type == 1 || type == 3) moved.y -= margin.y;
  if (type == 4) {
    moved = {center.x + (point.x - center.x) * share.x, center.y + (point.y - center.y) * share.y};
  }
  TOVA_TRACE(
      "[trace-sprite] aspect_convert type={} mode=3 enabled=1 rect=({},{}..{},{}), in=({},{}) "
      "out=({},{})",
      type, content.left, content.top, content.right, content.bottom, point.x, point.y, moved.x,
      moved.y);
  return moved;
}

float scale_from_percent(i32 percent) { return static_cast<float>(std::max(percent, 0)) / 100; }

}  // namespace tova
