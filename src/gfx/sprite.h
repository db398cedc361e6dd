// A sprite draws a rectangle of a surface at a position, depth, scale, rotation, colour and blend
// mode. These are the records; gfx/sprite_store.h holds them.
#pragma once

#include <optional>
#include <string>

#include "base/handle.h"
#include "base/image.h"
#include "gfx/geometry.h"

namespace tova {

using SpriteHandle = Handle<"SpriteHandle">;
using RenderNodeId = Handle<"RenderNodeId">;
using SpriteSurfaceId = Handle<"SpriteSurfaceId", u64>;
using SpriteFxHandle = Handle<"SpriteFxHandle">;
using SpriteTransitionHandle = Handle<"SpriteTransitionHandle">;

// Pixels that any number of sprites draw from. Neither side is 0.
struct SpriteSurface : RgbaImage {
  PixelSize size() const { return {width, height}; }

  // Gives the surface a new revision.
  void mark_edited();

  // The pixels for writing: marked as edited, and made exclusive.
  std::span<u8> edit();

  SpriteSurfaceId id;
  u64 revision = 1;  // grows whenever the pixels change
  bool edited = false;
};

// Offsets that actions add to a sprite without changing it.
struct ActionDelta {
  float shake_x = 0;
  float shake_y = 0;
  float dx = 0;
  float dy = 0;
  float dz = 0;
  float rot_x = 0;
  float rot_y = 0;
  float rot_z = 0;
  float scale = 0;
  i16 alpha = 0;

  bool operator==(const ActionDelta&) const = default;
};

// What those offsets act on.
struct SpritePose {
  u8 alpha() const { return static_cast<u8>(color >> 24); }
  void set_alpha(u8 value) { color = (color & 0xFFFFFF) | u32{value} << 24; }

  Vec3f pos;       // logical pixels and depth
  Vec3f rotation;  // in 1/512 turns; only z is drawn
  float scale = 1;
  std::optional<float> second_scale;  // the vertical scale, when it differs
  u32 color = 0xFFFFFFFF;             // 0xAARRGGBB

  bool operator==(const SpritePose&) const = default;
};

// A sprite's look, as getters, actions and saves copy it.
struct SpriteState : SpritePose {
  std::string source_name;
  Vec2i offset;  // added to the integer position
  PixelSize tex_size;
  PixelSize cell_size;
  Vec2i center;                            // carried along, never drawn
  std::optional<Vec2f> native_projection;  // factors for the drawn rectangle
  i32 priority_base = 0;
  u32 draw_mode = 1;
  u32 aux = 0;
  bool visible = true;
  bool center_scale = true;  // scale about the centre, not from the top left corner
  bool draw_flag = false;    // smooth when magnified

  bool operator==(const SpriteState&) const = default;
};

enum class SpriteSource : u32 {
  Picture,
  Background,  // drawn whole at the origin, whatever its position and scale
  Movie,
};

struct SpriteInit : SpriteState {
  SpriteSource source_kind = SpriteSource::Picture;
  u32 source_arg = 0;  // which movie
  SpriteSurfaceId surface;
  std::optional<PixelRect> src_rect;  // the first cell when absent
  u32 filter_kind = 0;
};

struct Sprite : SpriteState {
  SpriteHandle handle;
  RenderNodeId render_node;
  std::optional<SpriteFxHandle> fx;
  SpriteSource source_kind = SpriteSource::Picture;
  u32 source_arg = 0;
  SpriteSurfaceId surface;
  PixelRect src_rect;
  ActionDelta delta;
  u32 transition = 0;   // the kind of transition it takes part in
  u32 filter_kind = 0;  // the filter last applied
  u8 profile = 0;       // nonzero allows draw modes 5 to 11
  bool locked = false;
  // A sprite that breaks the invariants below is warned of once, not each time it moves or is
  // drawn: a script may well keep one far off the screen.
  mutable bool invariant_reported = false;
};

// A sprite's place in the drawing order.
struct RenderNode {
  RenderNodeId id;
  SpriteHandle sprite;
  i32 priority = 0;
};

// The pose with the action offsets added in.
SpritePose flattened_pose(const Sprite& sprite);

// Copies with the action offsets added in.
Sprite clone_sprite(const Sprite& sprite);
SpriteState clone_sprite_state(const Sprite& sprite);

// The priority base plus the integer part of the depth, the actions' offset included.
i32 draw_priority(const Sprite& sprite);

// A position or scale beyond these is probably a mistake, and is warned of once a sprite.
inline constexpr float kSaneSpriteExtent = 4096;
inline constexpr float kSaneSpriteScale = 8;

inline constexpr std::string_view kSpriteLog = "qel_vm::sprite";

}  // namespace tova
