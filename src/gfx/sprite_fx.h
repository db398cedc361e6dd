// The cycling wave that ramps in and out, on one sprite or on the scene below a priority.
#pragma once

#include "gfx/scene_frame.h"
#include "gfx/sprite.h"

namespace tova {

struct SpriteStore;

// Also what `attach_sprite_fx` is asked for: clear, start or stop.
enum class FxKind : u32 { None, Running, Stopping };

struct WaveShape {
  u32 period_ms = 0;
  float max_amp_x = 0;
  float max_amp_y = 0;
};

struct SpriteFx {
  bool is_drawn() const { return active && cycling; }

  FxKind kind = FxKind::None;
  u32 ramp_ms = 0;
  WaveShape shape;
  u32 start_ms = 0;  // of the ramp
  RasterWave wave;   // as it stands now
  bool active = false;
  bool cycling = false;
};

struct SceneRaster {
  i32 max_priority = 0;
  SpriteFx fx;
};

// Starting gives false while an effect runs or ramps out. Only starting reads `shape`.
bool attach_sprite_fx(SpriteStore& store, SpriteHandle handle, FxKind op, u32 ramp_ms,
                      WaveShape shape = {});
FxKind sprite_fx_kind(const SpriteStore& store, SpriteHandle handle);

// False until the last raster effect has been stopped and has ramped out.
bool start_raster_effect(SpriteStore& store, i32 max_priority, WaveShape shape, u32 ramp_ms);

// Ramps a running raster effect out; `advance_sprite_animations` then removes it.
void stop_raster_effect(SpriteStore& store, u32 ramp_ms);

// Removes the raster effect at once, with its latch and its stop request.
void clear_raster_effect(SpriteStore& store);

void advance_sprite_animations(SpriteStore& store, u32 now_ms);

}  // namespace tova
