// The calls that shake and flash the screen, and those that set the screen or one sprite waving.
#include "base/log.h"
#include "calls/call_tables.h"
#include "calls/sprite/sprite_arguments.h"

namespace tova {
namespace {

namespace stop_flag {
// Starts and stops the screen's shake, flash and raster effects, and the waving of single sprites.
// Shake and flash are records in the stage, stamped with the time at which they start, whereas
// raster and sprite effects are handed to the sprite system. The calls for one sprite resolve a
// reference first and quietly do nothing when it leads to no sprite.
constexpr i32 kRunEffect = 0x01;
constexpr i32 kShake = 0x04;
constexpr i32 kFlash = 0x08;
constexpr i32 kRaster = 0x10;
// The four bits add up to 29, which is what a stop without arguments uses.
constexpr i32 kAll = kRunEffect | kShake | kFlash | kRaster;
}  // namespace stop_flag

// A duration of 0 or less becomes 1, so an effect never has an empty length.
u32 effect_duration(i32 duration_ms) { return static_cast<u32>(std::max(duration_ms, 1)); }

// The amplitudes come in hundredths.
WaveShape wave_shape(i32 x, i32 y, i32 period_ms) {
  const auto amplitude = [](i32 value) {
    return static_cast<float>(static_cast<u32>(value)) * 0.01f;
  };
  // An amplitude of 250 comes out as 2.5, while the period is passed on unscaled.
  return {static_cast<u32>(period_ms), amplitude(x), amplitude(y)};
}

// A raster effect stops only with a duration, even one of 0.
ExtcallOutcome effect_stop(CallContext& call) {
  // The depth must be read before the arguments are popped: afterwards a given duration of 0 looks
  // just like the default.
  const bool has_duration = call.depth() >= 2;
  const auto [flags, given_ms] = call.pop_or(stop_flag::kAll, 0);
  // While something skips, the duration becomes 0, but it still counts as given for the raster
  // test below.
  const i32 duration_ms = anything_skips(call.world.skip_word()) ? 0 : given_ms;
  Stage& stage = call.runtime.stage;
  if (flags & stop_flag::kRunEffect) stage.effect_slot.reset();
  if (flags & stop_flag::kShake) stage.shake.active = false;
  if (flags & stop_flag::kFlash) stage.flash.active = false;
  if (flags & stop_flag::kRaster && has_duration) {
    stop_raster_effect(call.world.sprites, static_cast<u32>(duration_ms));
  }
  TOVA_TRACE("[trace-effect] effect_stop flags={} duration_ms={}", flags, std::max(duration_ms, 0));
  return Value{1};
}

ExtcallOutcome screen_shake(CallContext& call, Args<4> args) {
  const auto [x, y, duration_ms, phase] = args;
  Stage& stage = call.runtime.stage;
  // With effects turned off, the running shake is left as it was and the script still gets 1.
  if (stage.effects_enabled) {
    stage.shake = {true, {x, y}, effect_duration(duration_ms), static_cast<u32>(phase), call.now()};
  }
  TOVA_TRACE("[trace-effect] screen_shake x={} y={} duration={} phase={}", x, y, duration_ms,
             phase);
  return Value{1};
}

ExtcallOutcome flash_color(CallContext& call, Args<4> args) {
  const auto [r, g, b, duration_ms] = args;
  // Values are held to 0 to 255 before they are scaled: 300 gives 1.0 and -20 gives 0.
  const auto channel = [](i32 value) { return static_cast<float>(saturate<u8>(value)) / 255; };
  Stage& stage = call.runtime.stage;
  if (stage.effects_enabled) {
    stage.flash = {
        true, {channel(r), channel(g), channel(b)}, effect_duration(duration_ms), call.now()};
  }
  TOVA_TRACE("[trace-effect] flash_color r={} g={} b={} duration={}", r, g, b, duration_ms);
  return Value{1};
}

ExtcallOutcome raster_start(CallContext& call, Args<4> args) {
  const auto [priority, x, y, period_ms] = args;
  start_raster_effect(call.world.sprites, call.runtime.stage.priority_base(priority),
                      wave_shape(x, y, period_ms), static_cast<u32>(period_ms));
  // The script gives up one frame after the start before it goes on.
  return Wait{1, WaitRequest::Frame(1)};
}

ExtcallOutcome fx_effect_cls(CallContext& call, Args<1> args) {
  const auto [reference] = args;
  if (Sprite* sprite = referenced_sprite(call, reference); sprite && sprite->fx) {
    // The effect is erased while the sprite still holds its handle; resetting first would lose the
    // way to it.
    call.world.sprites.fx.erase(*sprite->fx);
    sprite->fx.reset();
  }
  return Value{1};
}

ExtcallOutcome fx_raster_stop(CallContext& call, Args<2> args) {
  const auto [reference, ramp_ms] = args;
  if (const Sprite* sprite = referenced_sprite(call, reference)) {
    // The effect is not removed at once: it is put into its stopping kind, with the ramp as its
    // time.
    attach_sprite_fx(call.world.sprites, sprite->handle, FxKind::Stopping,
                     static_cast<u32>(ramp_ms));
  }
  return Value{1};
}

ExtcallOutcome fx_effect_wait(CallContext& call, Args<1> args) {
  const auto [reference] = args;
  const Sprite* sprite = referenced_sprite(call, reference);
  const bool waving = sprite && sprite_fx_kind(call.world.sprites, sprite->handle) != FxKind::None;
  // A missing sprite, one without an effect, or a skip lets the script go on at once.
  if (!waving || anything_skips(call.world.skip_word())) return Value{1};
  // The wait holds the sprite's own handle, so it does not depend on what the reference means
  // later.
  return Wait{1, WaitRequest::SpriteFx(sprite->handle.value)};
}

ExtcallOutcome fx_raster_start(CallContext& call, Args<4> args) {
  const auto [reference, x, y, period_ms] = args;
  if (const Sprite* sprite = referenced_sprite(call, reference)) {
    attach_sprite_fx(call.world.sprites, sprite->handle, FxKind::Running,
                     static_cast<u32>(period_ms), wave_shape(x, y, period_ms));
  }
  return Value{1};
}

// A shake or flash called without arguments gets zeros, which makes a shake of no amplitude that
// lasts 1.
constexpr Call kScreenRows[] = {
    {0, "effect_stop_skip", takes_itself<2, effect_stop>},
    {1, "", pops_or<screen_shake, 0, 0, 0, 0>},
    {2, "", pops_or<flash_color, 0, 0, 0, 0>},
    {5, "", pops<4, raster_start>},
};

// The same four calls stand in two groups.
template <u16 First>
constexpr Call kFxRows[4] = {
    {First, "fx_effect_cls", pops<1, fx_effect_cls>},
    {First + 1, "fx_raster_stop", pops_all<2, fx_raster_stop>},
    {First + 2, "fx_effect_wait", pops<1, fx_effect_wait>},
    {First + 3, "fx_raster_start", pops_all<4, fx_raster_start>},
};

}  // namespace

const CallTable kScreenEffectCalls = table_of<call_group::kEffect, kScreenRows>;
const CallTable kFxCalls = table_of<call_group::kFx, kFxRows<0>>;
// Here the four calls start at index 4, so fx_effect_wait is 6 in this group and 2 in the other.
const CallTable kRunFxCalls = table_of<call_group::kRun, kFxRows<4>>;

}  // namespace tova
