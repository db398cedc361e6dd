/*
 * Runs the wave effects of single sprites and of the whole scene through a ramp up, a steady run
 * and a ramp out. Starting and stopping only record a kind and a start time, taken from the clock
 * that the last advance stored. Each advance then works out the waves' phase and amplitude. The
 * phase timer is shared by all effects in the store, so they move in step.
 */
#include "gfx/sprite_fx.h"

#include "gfx/sprite_store.h"

namespace tova {
namespace {

SpriteFx started_fx(WaveShape shape, u32 ramp_ms, u32 now_ms) {
  return {.kind = FxKind::Running,
          .ramp_ms = ramp_ms,
          .shape = shape,
          .start_ms = now_ms,
          .active = true,
          .cycling = true};
}

// The shape and the cycling flag are left alone, so the wave keeps moving while it fades.
void ramp_out(SpriteFx& fx, u32 ramp_ms, u32 now_ms) {
  fx.kind = FxKind::Stopping;
  fx.active = true;
  fx.ramp_ms = ramp_ms;
  fx.start_ms = now_ms;
}

// A whole of 0 gives 1, so a ramp of no length is complete at once and nothing is divided by 0.
float fraction(u32 part, u32 whole) {
  return part < whole ? static_cast<float>(part) / static_cast<float>(whole) : 1.0f;
}

// Whichever effect first sees its own period run out restarts the timer for all.
float cycle_phase(std::optional<u32>& timer_start_ms, u32 period_ms, u32 now_ms) {
  // With a period of 1000 and a timer started at 5000, a call at 6200 gives phase 1 and restarts
  // the timer at 6200, not 6000. The first call gets a phase from 0 elapsed.
  const u32 into_cycle = now_ms - timer_start_ms.value_or(now_ms);
  if (!timer_start_ms || into_cycle >= period_ms) timer_start_ms = now_ms;
  return fraction(into_cycle, period_ms);
}

void advance_fx(SpriteFx& fx, std::optional<u32>& timer_start_ms, u32 now_ms) {
  if (!fx.active) return;
  const u32 elapsed = now_ms - fx.start_ms;
  const bool stopping = fx.kind == FxKind::Stopping;
  if (fx.cycling) {
    const float progress = fraction(elapsed, fx.ramp_ms);
    // 100 ms into a ramp of 400, the strength is 0.25 when starting and 0.75 when stopping.
    const float strength = stopping ? 1 - progress : progress;
    fx.wave = {cycle_phase(timer_start_ms, fx.shape.period_ms, now_ms),
               strength * fx.shape.max_amp_x, strength * fx.shape.max_amp_y};
  }
  // Ending comes after the wave is set, so the last wave left behind has no amplitude.
  if (stopping && elapsed >= fx.ramp_ms) {
    fx.kind = FxKind::None;
    fx.active = false;
  }
}

FxKind raster_kind(const SpriteStore& store) {
  return store.raster ? store.raster->fx.kind : FxKind::None;
}

}  // namespace

bool attach_sprite_fx(SpriteStore& store, SpriteHandle handle, FxKind op, u32 ramp_ms,
                      WaveShape shape) {
  Sprite* sprite = find_sprite(store, handle);
  if (!sprite) return false;
  if (!sprite->fx) sprite->fx = store.fx_ids.take();
  SpriteFx& fx = store.fx[*sprite->fx];
  switch (op) {
    case FxKind::None: fx = {}; break;
    case FxKind::Running:
      // A running or fading effect must end or be reset with None before it can start again.
      if (fx.kind != FxKind::None) return false;
      fx = started_fx(shape, ramp_ms, store.fx_clock_ms);
      break;
    case FxKind::Stopping: ramp_out(fx, ramp_ms, store.fx_clock_ms); break;
  }
  return true;
}

FxKind sprite_fx_kind(const SpriteStore& store, SpriteHandle handle) {
  const Sprite* sprite = find_sprite(store, handle);
  const SpriteFx* fx = sprite && sprite->fx ? find_in(store.fx, *sprite->fx) : nullptr;
  return fx ? fx->kind : FxKind::None;
}

bool start_raster_effect(SpriteStore& store, i32 max_priority, WaveShape shape, u32 ramp_ms) {
  // The latch is set even by a refused start, and only clear_raster_effect lowers it.
  if (std::exchange(store.raster_latch, true) || raster_kind(store) != FxKind::None) return false;
  store.raster = SceneRaster{max_priority, started_fx(shape, ramp_ms, store.fx_clock_ms)};
  store.raster_stop_requested = false;
  return true;
}

void stop_raster_effect(SpriteStore& store, u32 ramp_ms) {
  if (raster_kind(store) != FxKind::Running) return;
  ramp_out(store.raster->fx, ramp_ms, store.fx_clock_ms);
  store.raster_stop_requested = true;
}

void clear_raster_effect(SpriteStore& store) {
  store.raster.reset();
  store.raster_latch = false;
  store.raster_stop_requested = false;
}

void advance_sprite_animations(SpriteStore& store, u32 now_ms) {
  store.fx_clock_ms = now_ms;
  for (auto& [handle, fx] : store.fx) advance_fx(fx, store.phase_timer_start_ms, now_ms);
  if (store.raster_latch && store.raster) {
    advance_fx(store.raster->fx, store.phase_timer_start_ms, now_ms);
  }
  // Checked after the advance, so a raster whose fade has just ended is cleared in the same step
  // and another can start.
  if (store.raster_stop_requested && raster_kind(store) == FxKind::None) clear_raster_effect(store);
}

}  // namespace tova
