// All that is needed to draw one frame, without the sprite store: textures and an ordered list of
// quads. Copying a frame shares its pixels, and they stay as they are for as long as it lives.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/image.h"
#include "base/result.h"
#include "gfx/geometry.h"

namespace tova {

// A surface's id, or one of the ids at the top of the range, which name composed pictures.
using SceneTextureId = u64;

inline constexpr std::string_view kRendererLog = "qel_vm::renderer";

// Modes 0 and 1, and any above `kCopy`, are plain alpha blending.
namespace draw_mode {
inline constexpr u32 kNormal = 1;
inline constexpr u32 kAdditive = 2;
inline constexpr u32 kMultiply = 3;
inline constexpr u32 kSquare = 4;
inline constexpr u32 kModulate = 5;  // the same as `kMultiply`
inline constexpr u32 kScreen = 6;
inline constexpr u32 kDarken = 7;
inline constexpr u32 kLighten = 8;
inline constexpr u32 kAdd = 9;
inline constexpr u32 kSubtract = 10;
inline constexpr u32 kCopy = 11;
}  // namespace draw_mode

struct FrameTexture {
  SceneTextureId id = 0;
  u64 revision = 0;  // differs when the pixels do
  RgbaImage image;
};

struct RasterWave {
  float phase = 0;
  float amp_x = 0;
  float amp_y = 0;

  bool operator==(const RasterWave&) const = default;
};

// Up to this magnification filtering would only blur.
inline constexpr float kSmoothAbove = 1.1f;

struct SpriteDraw {
  bool is_opaque() const { return opaque || mode == draw_mode::kCopy; }

  // The colour that texels are multiplied by.
  ColorF tint() const {
    return untinted || mode == draw_mode::kCopy ? ColorF{1, 1, 1, color.a} : color;
  }

  std::optional<RasterWave> fx;
  SceneTextureId tex = 0;
  QuadRect dst;     // in logical pixels, before rotation about its centre
  QuadRect src_uv;  // `src_px` as fractions of the texture
  PixelRect src_px;
  ColorF color;
  i32 prio = 0;
  Vec3f rotation;  // in 1/512 turns; only z is drawn
  u32 mode = 0;
  bool opaque = false;
  bool untinted = false;
  bool smooth = false;  // filter when magnified

  // For traces and dumps only.
  PixelSize tex_size;
  PixelSize cell;
  Vec2i offset;
  Vec2f center;
  Vec3f raw_pos;
  float scale = 1;

  bool operator==(const SpriteDraw&) const = default;
};

struct SolidQuad {
  QuadRect dst;
  ColorF color;

  bool operator==(const SolidQuad&) const = default;
};

using DrawCommand = std::variant<SpriteDraw, SolidQuad>;

// Asks for everything up to `max_priority` to be composed into one layer and drawn with the wave.
struct RasterLayer {
  i32 max_priority = 0;
  RasterWave wave;

  bool operator==(const RasterLayer&) const = default;
};

struct ClearColor {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 1;

  bool is_finite() const;

  // Whether both are drawn as the same bytes, whether they are rounded or truncated.
  bool gives_same_bytes(const ClearColor& other) const;
};

struct SceneFrame {
  PixelSize size() const { return PixelSize{width, height}.at_least_one(); }
  const FrameTexture* find_texture(SceneTextureId id) const;

  std::string status_text;
  std::vector<FrameTexture> textures;  // each id at most once
  std::vector<DrawCommand> commands;   // in drawing order
  ClearColor clear_color;
  std::optional<RasterLayer> raster_layer;
  u32 width = 1280;
  u32 height = 720;
};

// Whether both frames are sure to draw the same pixels, so that a presenter can skip the second.
// It reads no pixel.
bool same_picture(const SceneFrame& a, const SceneFrame& b);

// The same but for the clear colour, which may differ.
bool same_drawing(const SceneFrame& a, const SceneFrame& b);

// An error when the texture is empty or its bytes do not match its size.
Result<> check_frame_texture(const FrameTexture& texture);

void warn_of_missing_texture(SceneTextureId id);

// The plain command that shows a whole texture of this size at the origin.
SpriteDraw whole_texture_draw(SceneTextureId tex, PixelSize size);

}  // namespace tova
