// Where in a window the game's picture lies.
#pragma once

#include "gfx/geometry.h"

namespace tova {

struct Viewport {
  // The picture stretched over the whole window.
  static Viewport filling(PixelSize window) { return {window, PixelRect::whole(window)}; }

  // The largest centred rectangle with the picture's proportions, to the nearest pixel: a window
  // sized from one side of the picture has no bar of a pixel. Its sides must not be 0.
  static Viewport fitting(PixelSize window, PixelSize picture) {
    const auto side = [](u64 across, u64 along, u64 other) {
      return (2 * across * along + other) / (2 * other);
    };
    const auto width = static_cast<i32>(
        std::min<u64>(window.width, side(window.height, picture.width, picture.height)));
    const auto height = static_cast<i32>(
        std::min<u64>(window.height, side(window.width, picture.height, picture.width)));
    const i32 left = (static_cast<i32>(window.width) - width) / 2;
    const i32 top = (static_cast<i32>(window.height) - height) / 2;
    return {window, {left, top, left + width, top + height}};
  }

  // The same part of the window, where that is measured as `other`.
  Viewport scaled_to(PixelSize other) const {
    if (area.empty()) return {other};
    const auto x = [&](i64 edge) { return static_cast<i32>(edge * other.width / window.width); };
    const auto y = [&](i64 edge) { return static_cast<i32>(edge * other.height / window.height); };
    return {other, {x(area.left), y(area.top), x(area.right), y(area.bottom)}};
  }

  PixelSize size() const {
    return {static_cast<u32>(area.width()), static_cast<u32>(area.height())};
  }
  bool has_bars() const { return size() != window; }
  bool operator==(const Viewport&) const = default;

  PixelSize window;
  PixelRect area;
};

}  // namespace tova
