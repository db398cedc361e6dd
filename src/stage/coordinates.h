// Positions come in three spaces. Scripts mostly speak of 1280 x 720, or of a grid laid over the
// screen; slots keep their places in the native 1920 x 1080; sprites stand on the logical screen.
#pragma once

#include <optional>

#include "stage/sprite_slots.h"

namespace tova {

inline constexpr PixelSize kScriptSpace{1280, 720};
inline constexpr PixelSize kNativeSpace{1920, 1080};
inline constexpr float kScriptToNative = 1.5f;

// A script's coordinate above this is taken as it stands.
inline constexpr i32 kLargestScaledCoordinate = 4096;

// Given for both x and y, this asks for the picture's own origin.
inline constexpr i32 kOwnOrigin = 0xFFFF;

// The grid's columns are 0 to this; beyond them lies the outside of the screen.
inline constexpr i32 kLastGridColumn = 20;

constexpr Vec3f to_vec3f(i32 x, i32 y, i32 z) {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// The same point in another space; the depth stays.
Vec3f rescale(Vec3f point, PixelSize from, PixelSize to);

// The factors that take a length of one space to another.
Vec2f scale_factors(PixelSize from, PixelSize to);

i32 script_to_native(i32 length);

// Each axis is scaled unless it lies above `kLargestScaledCoordinate`.
Vec2i script_to_screen(Vec2i point, PixelSize screen);

// Where a picture's top left corner goes on the screen for a column and a vertical code.
Vec2i grid_position(Vec2i codes, PixelSize picture, PixelSize screen);

// The native position that a placement asks for. `picture` is the size that the grid centres.
Vec3f convert_aspect_position(const SlotPlacement& placement, PixelSize picture, PixelSize screen);

// Moves a point of the screen into the `content` rectangle: type 1 by the margins, type 2 only
// sideways, type 3 only up, type 4 in proportion. Nothing for any other type.
std::optional<Vec2f> aspect_convert(Vec2f point, u32 type, PixelRect content, PixelSize screen);

// A scale in percent as a factor that is never negative.
float scale_from_percent(i32 percent);

}  // namespace tova
