// Just enough of a vector painter to draw the sample's pictures: soft-edged shapes over each other.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "base/image.h"

namespace tova::sample {

struct Colour {
  // From 0xRRGGBB.
  constexpr Colour(u32 rgb, float alpha = 1)
      : r(static_cast<float>(rgb >> 16 & 0xFF)),
        g(static_cast<float>(rgb >> 8 & 0xFF)),
        b(static_cast<float>(rgb & 0xFF)),
        a(alpha) {}

  constexpr Colour faded(float factor) const {
    Colour colour = *this;
    colour.a *= factor;
    return colour;
  }

  float r, g, b, a;
};

Colour mix(Colour from, Colour to, float share);

// Smooth noise from 0 to 1, with features one unit apart.
float noise(float x, float y);

// A fixed number from 0 to 1 for each pair.
float scatter(int x, int y);

struct Spot {
  float x, y;
};

class Painter {
 public:
  using Shader = std::function<Colour(float x, float y)>;

  Painter(int width, int height);

  void shade(Spot top_left, Spot bottom_right, const Shader& shader);
  void ellipse(Spot centre, Spot radii, Colour colour);
  void glow(Spot centre, float radius, Colour colour);
  void line(Spot from, Spot to, float thickness, Colour colour);
  void rounded_box(Spot top_left, Spot bottom_right, float radius, Colour colour);
  void polygon(const std::vector<Spot>& corners, Colour colour);
  void blob(std::vector<Spot> corners, Colour colour);  // a polygon with its corners worn off
  void text(Spot centre, u16 size, std::string_view text, Colour colour);

  RgbaImage image() const;

 private:
  // Paints where `distance` is negative, with an edge one pixel wide.
  void shape(Spot top_left, Spot bottom_right, Colour colour,
             const std::function<float(Spot)>& distance);

  int width_;
  int height_;
  std::vector<Colour> pixels_;
};

}  // namespace tova::sample
