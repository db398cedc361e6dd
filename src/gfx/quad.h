// Where the corners of a rotated or waving quad land, and which pixels a rectangle touches.
#pragma once

#include <array>

#include "gfx/scene_frame.h"

namespace tova {

inline constexpr float kRadiansPerRotationUnit = 0.012271847f;

// The rotation about z, from 0 up to 512.
float rotation_within_turn(float rotation);

// Whether the command has a wave or is rotated by other than whole turns.
bool is_transformed(const SpriteDraw& draw);

// The wave's displacement, from -1 to 1, at a coordinate of the quad or of its texture.
float wave_at(float coordinate, float phase);

// A corner of quad space (from -1 to 1, y up) in logical pixels.
Vec2f project_quad_corner(Vec2f corner, const SpriteDraw& draw, bool wave_on);

// Top left, top right, bottom left, bottom right.
using QuadCorners = std::array<Vec2f, 4>;
QuadCorners project_quad(const SpriteDraw& draw, bool wave_on);

// The pixels of an image that the box round `corners` touches. NaN corners are ignored.
PixelRect quad_bounds(std::span<const Vec2f> corners, PixelSize image);

// The pixels of an image that `rect` touches; none when it is inverted.
PixelRect covered_pixels(QuadRect rect, PixelSize image);

}  // namespace tova
