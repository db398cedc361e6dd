// The small value types that sprites and draw commands are made of. The origin is the top left.
#pragma once

#include <algorithm>

#include "base/types.h"

namespace tova {

struct Vec2i {
  i32 x = 0;
  i32 y = 0;

  bool operator==(const Vec2i&) const = default;
};

struct Vec2f {
  float x = 0;
  float y = 0;

  bool operator==(const Vec2f&) const = default;
};

struct Vec3f {
  float x = 0;
  float y = 0;
  float z = 0;

  friend Vec3f operator+(Vec3f a, Vec3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  bool operator==(const Vec3f&) const = default;
};

struct PixelSize {
  u32 width = 0;
  u32 height = 0;

  PixelSize at_least_one() const { return {width ? width : 1, height ? height : 1}; }
  bool operator==(const PixelSize&) const = default;
};

// Right and bottom are exclusive. Scripts set these freely, so one may be inverted or lie anywhere.
struct PixelRect {
  i32 left = 0;
  i32 top = 0;
  i32 right = 0;
  i32 bottom = 0;

  static PixelRect whole(PixelSize size) {
    return {0, 0, static_cast<i32>(size.width), static_cast<i32>(size.height)};
  }

  i64 width() const { return i64{right} - left; }
  i64 height() const { return i64{bottom} - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(Vec2i p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  PixelRect within(PixelRect other) const {
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
  }
  bool operator==(const PixelRect&) const = default;
};

struct QuadRect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;

  QuadRect moved(Vec2i by) const {
    return {x + static_cast<float>(by.x), y + static_cast<float>(by.y), w, h};
  }
  QuadRect scaled(Vec2f by) const { return {x * by.x, y * by.y, w * by.x, h * by.y}; }
  bool operator==(const QuadRect&) const = default;
};

// Each channel from 0 to 1.
struct ColorF {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;

  bool operator==(const ColorF&) const = default;
};

// A length that is not above this counts as none.
inline constexpr float kNearZero = 1.1920929e-7f;

}  // namespace tova
