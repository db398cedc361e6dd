// Sound effects in the standard dialect. The newer one's are in channel_calls.cpp.
#include "audio/sound_levels.h"
#include "base/log.h"
#include "calls/call_tables.h"
#include "calls/sound/sound_arguments.h"

namespace tova {
namespace {

constexpr SoundKey effect(i32 slot) { return {SoundCategory::Se, slot}; }

// The effects of `slot`, or all of them for a negative one.
std::vector<AudioHandle> collect_se_slots(const SoundContext& context, i32 slot) {
  return context.sounds_in(SoundCategory::Se,
                           [slot](i32 held) { return slot < 0 || held == slot; });
}

// The load is taken by value because its name is filled in only after the operand has been
// resolved. Its key is also what the script is answered with, so it must hold the final slot.
ExtcallOutcome load_effect(CallContext& call, i32 name_operand, SoundLoad load) {
  return play_category_sound(call, load.key, name_operand, [&](const std::string& name) {
    load.name = name;
    return load_and_play_category(sounds(call), load).has_value();
  });
}

// Scripts that read the clock give the name first, and a third value.
ExtcallOutcome se_load(CallContext& call) {
  if (call.world.assets.script_calls_time) {
    // The third value has no use here but must still be popped, or it would be left for the next
    // call.
    const auto args = call.pop<3>();
    return args ? load_effect(call, (*args)[0], {effect((*args)[1]), sound_group::kSe}) : Block{};
  }
  const auto args = call.pop<2>();
  // Here the slot comes first and the name second. Too few arguments give Block, and nothing is
  // loaded.
  return args ? load_effect(call, (*args)[1], {effect((*args)[0]), sound_group::kSe}) : Block{};
}

ExtcallOutcome play_ex_ch(CallContext& call, Args<5> args) {
  const auto [given_slot, name, unused, flags, percent] = args;
  // The free slot is chosen before the load, so the script's answer names the slot that was really
  // used. Unlike `se_load`, this load also starts the sound and brings its own volume.
  const i32 slot = sounds(call).slot_or_first_unused(effect(given_slot), kSeChannels);
  return load_effect(call, name,
                     {.key = effect(slot),
                      .group = sound_group::kSe,
                      .flags = static_cast<u32>(flags),
                      .volume_percent = percent,
                      .play = true});
}

constexpr Body se_play_ex_ch = pops<5, play_ex_ch>;

// Scripts that do not read the clock play as `se_play_ex_ch`.
ExtcallOutcome se_play(CallContext& call) {
  // The handler pops five arguments itself, so this must come before the pop of three below.
  if (!call.world.assets.script_calls_time) return se_play_ex_ch.handler(call);
  const auto args = call.pop<3>();
  if (!args) return Block{};
  const auto [slot, unused, loop] = *args;
  // This form starts what `se_load` left in the slot. An empty slot is no error: the answer is 1
  // either way.
  if (const auto handle = sounds(call).sound_of(effect(slot))) {
    std::ignore = call.world.audio.play_slot(*handle, loop != 0);  // its load has warned
  }
  return Value{1};
}

ExtcallOutcome se_stop(CallContext& call, Args<2> args) {
  return stop_category(call, effect(args[0]), sound_group::kSe);
}

ExtcallOutcome se_set_volume(CallContext& call, Args<2> args) {
  const auto [percent, selector] = args;
  SoundState& state = call.runtime.sound;
  HoldBudget& budget = call.world.budget;
  i32* const volume = budget.entry(state.se_volume_percents, selector, "se_set_volume");
  // The budget may refuse a new entry; the call then changes nothing and still answers 1.
  if (!volume) return Value{1};
  *volume = clamp_percent(percent);
  // A selector that is not there is enabled.
  if (bool* const enabled = budget.entry(state.se_enabled, selector, "se_set_volume"))
    *enabled = true;
  // The effects share one group volume, so the level is worked out from all selectors and not from
  // this percentage alone.
  const i32 raw = loudest_se_raw(state);
  std::ignore = call.world.audio.set_group_volume(sound_group::kSe, raw);
  TOVA_TRACE("[trace-audio] se_set_volume slot={} volume_percent={} effective_group_raw={}",
             selector, clamp_percent(percent), raw);
  return Value{1};
}

ExtcallOutcome se_get_volume(CallContext& call, Args<1> selector) {
  // A selector whose volume was never set answers 100, and asking does not create an entry for it.
  return Value{value_in(call.runtime.sound.se_volume_percents, selector[0]).value_or(100)};
}

ExtcallOutcome se_mute(CallContext& call, Args<2> args) {
  const auto [muted, selector] = args;
  SoundState& state = call.runtime.sound;
  // Muting stores a switch beside the percentage, which stays as it was for the time the selector
  // is enabled again.
  bool* const enabled = call.world.budget.entry(state.se_enabled, selector, "se_mute");
  if (!enabled) return Value{1};
  *enabled = muted == 0;
  // Unmuting before any volume was set must not silence the effects.
  const i32 raw =
      state.se_volume_percents.empty() ? percent_to_raw(100, muted != 0) : loudest_se_raw(state);
  std::ignore = call.world.audio.set_group_volume(sound_group::kSe, raw);
  TOVA_TRACE(
      "[trace-audio] se_mute raw_flag={} slot={} enabled={} cached_percent={} "
      "effective_group_raw={}",
      muted, selector, muted == 0, value_in(state.se_volume_percents, selector).value_or(100), raw);
  return Value{1};
}

// Waits for one frame only: a real wait would never end on a looping effect.
ExtcallOutcome se_wait(CallContext& call, Args<1> args) {
  const auto [wanted] = args;
  const SoundContext context = sounds(call);
  // A negative slot, which is also what a missing argument amounts to, asks about all effects at
  // once; one that still sounds is enough to wait.
  const bool playing = context.any_sounding(collect_se_slots(context, wanted));
  TOVA_TRACE("[trace-audio] se_wait slot={} {}", wanted, playing ? "still playing" : "complete");
  // There is no `RunAgain` here, so the effect is not checked again after the frame. The script
  // gets 1 in both cases and must call again to wait longer.
  if (playing) return Wait{1, WaitRequest::Frame(1)};
  return Value{1};
}

// `se_load` and `se_play` pop for themselves because their argument count depends on the game;
// their rows give the longer form, 3 and 5. `se_unload` has the same body as `se_stop`, and
// without arguments both act on kAnySlot.
constexpr Call kRows[] = {
    {0, "se_load", takes_itself<3, se_load, WhenShort::Blocks>},
    {1, "se_play", takes_itself<5, se_play, WhenShort::Blocks>},
    {2, "se_play_ex_ch", se_play_ex_ch},
    {3, "se_stop", pops_or<se_stop, kAnySlot, 0>},
    {4, "se_set_volume", pops_or<se_set_volume, 100, 0>},
    {5, "se_get_volume", pops_or<se_get_volume, 0>},
    {6, "se_unload", pops_or<se_stop, kAnySlot, 0>},
    {7, "se_wait", pops_or<se_wait, kAnySlot>},
    {8, "channel_error_set_se_info", unimplemented},
    {9, "get_se_ex_volume", unimplemented},
    {10, "channel_error_set_se_ex_volume", unimplemented},
    {11, "channel_error_se_enable", unimplemented},
    {12, "channel_error_is_se_enable", unimplemented},
    {13, "se_set_pan", unimplemented},
    {14, "se_mute", pops_or<se_mute, 1, 0>},
};

}  // namespace

const CallTable kSoundEffectCalls = table_of<call_group::kSe, kRows>;

}  // namespace tova
