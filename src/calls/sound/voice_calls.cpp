// Voices and background voices. The text group has a second, thinner set of the same names.
#include "audio/background_voices.h"
#include "audio/sound_levels.h"
#include "audio/voices.h"
#include "base/log.h"
#include "calls/call_tables.h"
#include "calls/sound/sound_arguments.h"

namespace tova {
namespace {

// Carries out the script's calls for voices and background voices, and lists them in one table for
// the voice group and another for the text group. A row pairs a call's index with a wrapper that
// pops the arguments, fills in defaults where the row gives them, and hands them to a handler. The
// handlers keep their settings in the runtime's sound state, which both tables share, so a value
// stored through one group is read back through the other. Playing, stopping and pausing go on to
// the audio back end through a sound context. Waiting for voices is done by running the same check
// again each frame.
ExtcallOutcome voice_play(CallContext& call, Args<4> args) {
  const auto [given_slot, filename, flags, fade_ms] = args;
  const SoundContext context = sounds(call);
  const i32 slot = context.slot_or_first_unused({SoundCategory::Voice, given_slot}, kVoiceSlots);
  // The lambda holds the context and the slot by reference, so it must not be kept beyond this
  // call. The flags and the fade get captures of their own because a structured binding cannot be
  // captured before C++20.
  const auto play = [&, flags = flags, fade_ms = fade_ms](const std::string& name) {
    return play_voice_mix(context, slot, name, flags, fade_ms);
  };
  return play_category_sound(call, {SoundCategory::Voice, slot}, filename, play);
}

ExtcallOutcome voice_stop(CallContext& call, Args<2> args) {
  return stop_category(call, {SoundCategory::Voice, args[0]}, sound_group::kVoice);
}

// The first run comes from voice_wait and the later ones from RunAgain, with the same slot each
// time. The slots are collected afresh on each run, so the answer follows what is sounding now. If
// nothing sounds on the first run, the script goes on without losing a frame.
ExtcallOutcome wait_for_voices(CallContext& call, i32 slot) {
  const SoundContext context = sounds(call);
  const bool playing = context.any_sounding(collect_voice_slots(context, slot));
  TOVA_TRACE("[trace-audio] voice_wait slot={} {}", slot, playing ? "still playing" : "complete");
  if (!playing) return Value{1};
  return Wait{1, WaitRequest::Frame(1), RunAgain{slot}};
}

ExtcallOutcome voice_wait(CallContext& call, Args<1> slot) {
  return wait_for_voices(call, slot[0]);
}

// Heard even while the voices are muted.
ExtcallOutcome voice_set_volume(CallContext& call, Args<1> given) {
  i32& percent = call.runtime.sound.voice_volume_percent;
  // The reference points into the sound state, so it is the clamped percentage that
  // voice_get_volume later reads back, not the value given.
  percent = clamp_percent(given[0]);
  // The result is dropped on purpose: the percentage stays stored and the call answers 1 whatever
  // the back end reports.
  std::ignore = call.world.audio.set_group_volume(sound_group::kVoice, percent_to_raw(percent));
  return Value{1};
}

ExtcallOutcome voice_mute(CallContext& call, Args<1> args) {
  const auto [flag] = args;
  SoundState& state = call.runtime.sound;
  // Muting leaves the stored percentage alone. At 70 percent, a mute and then an unmute find 70
  // still there. The flag has to be stored before the volume is applied, since the level is worked
  // out from this state.
  state.voice_muted = flag != 0;
  apply_voice_volume(state, call.world.audio);
  TOVA_TRACE("[trace-audio] voice_mute raw_flag={} muted={} cached_percent={}", flag,
             state.voice_muted, state.voice_volume_percent);
  return Value{1};
}

ExtcallOutcome set_voice_info(CallContext& call, Args<4> args) {
  constexpr i32 kLastSlot = 31;
  const auto [slot, name, volume, enabled] = args;
  // Both ends are allowed, so slot 31 passes and 32 is answered with 0. The test must come before
  // the registry is indexed.
  if (slot < kAnySlot || slot > kLastSlot) return Value{0};
  VoiceInfo& info = call.runtime.sound.voice_info_registry[slot];
  // A name of -1 keeps the name that is already stored, while the volume and the switch are
  // replaced. For example, (3, -1, 80, 1) changes slot 3 to volume 80 under its old name.
  info = {name == -1 ? info.name : call.resource_name(name), volume, static_cast<u32>(enabled)};
  return Value{1};
}

ExtcallOutcome voice_info_enable(CallContext& call, Args<1> args) {
  const auto [enabled] = args;
  call.runtime.sound.voice_info_mode = enabled != 0 ? VoiceInfoMode::On : VoiceInfoMode::Off;
  return Value{1};
}

ExtcallOutcome voice_enable(CallContext& call, Args<3> args) {
  const auto [unit, enabled, unused] = args;
  SoundState& state = call.runtime.sound;
  // A negative unit means the switch for all voices; any other unit gets an entry of its own,
  // which the budget may refuse by giving null. A refusal changes nothing and the call still
  // answers 1.
  bool* const switched = unit < 0
                             ? &state.voice_enabled
                             : call.world.budget.entry(state.unit_enabled, unit, "voice_enable");
  if (switched) *switched = enabled != 0;
  return Value{1};
}

ExtcallOutcome is_voice_enable(CallContext& call, Args<1> unit) {
  const SoundState& state = call.runtime.sound;
  // A unit's own entry wins over the general switch. If unit 5 was turned off and the general
  // switch is on, unit 5 answers false and a unit without an entry answers true. The default of -1
  // reaches the general switch, as voice_enable stores no entry for a negative unit.
  return Value{value_in(state.unit_enabled, unit[0]).value_or(state.voice_enabled)};
}

ExtcallOutcome get_voice_ex_volume(CallContext& call, Args<1> unit) {
  const SoundState& state = call.runtime.sound;
  // A unit that has no volume of its own answers with the general voice percentage.
  return Value{value_in(state.unit_volumes, unit[0]).value_or(state.voice_volume_percent)};
}

ExtcallOutcome set_voice_ex_volume(CallContext& call, Args<3> args) {
  const auto [unit, percent, unused] = args;
  if (i32* const volume =
          call.world.budget.entry(call.runtime.sound.unit_volumes, unit, "set_voice_ex_volume"))
    *volume = clamp_percent(percent);
  return Value{1};
}

ExtcallOutcome voice_autopan_initialize(CallContext& call, Args<1> limit) {
  // The limit is kept multiplied by 100, so 5 is stored as 500. The product wraps when it
  // overflows, where a plain signed multiplication would be undefined.
  call.runtime.sound.autopan_limit = wrapping_mul(limit[0], 100);
  return Value{1};
}

ExtcallOutcome set_autopan_entry(CallContext& call, Args<4> args) {
  constexpr size_t kMaxNameBytes = 32;
  const auto [slot, target, operand, mode] = args;
  auto& table = call.runtime.sound.autopan_table;
  // Only this pair clears a slot: a target of -1 with another mode is stored like any other entry.
  // The defaults in the table form the same pair, so a call without arguments clears slot 0.
  if (target == -1 && mode == 0) {
    table.erase(slot);
    TOVA_TRACE("[trace-voice] set_voice_autopan_size_over clear slot={}", slot);
    return Value{1};
  }
  const std::string name = call.text(operand);
  // The limit counts bytes in the encoding of the game's assets, not the bytes of the string held
  // here. With two-byte characters, 16 of them make 32 and fit, while 17 make 34 and are refused.
  const size_t length = encode_text(call.world.assets.encoding, name).value_or(Bytes{}).size();
  if (length > kMaxNameBytes) {
    TOVA_WARN(
        log::kRuntime,
        "[trace-voice] set_voice_autopan_size_over name too long slot={} name={} encoded_len={}",
        slot, name, length);
    return Value{0};
  }
  // The entry is asked for only after the name has passed, so a refused name neither adds an entry
  // nor replaces one.
  AutopanEntry* const entry = call.world.budget.entry(table, slot, "set_voice_autopan_size_over");
  if (!entry) return Value{0};
  *entry = {name, target, static_cast<u32>(mode)};
  TOVA_TRACE("[trace-voice] set_voice_autopan_size_over slot={} target={} name={} mode={}", slot,
             target, name, mode);
  return Value{1};
}

ExtcallOutcome bgv_play(CallContext& call, Args<4> args) {
  const auto [slot, resource, flags, fade_ms] = args;
  if (slot < kAnySlot || slot >= kBgvLanes) return Value{0};
  const SoundContext context = sounds(call);
  // The lane settled here is also the answer, which tells the script where the voice went when it
  // did not pick a lane itself.
  const i32 lane = context.slot_or_first_unused({SoundCategory::Bgv, slot}, kBgvLanes);
  // The fade time counts only if the flag asks for it and nothing is being skipped; otherwise the
  // lane starts with a fade of 0.
  const bool fades = flags & sound_flag::kFadeIn && !anything_skips(call.world.skip_word());
  play_bgv_lane(context, lane, call.resource_name(resource), flags,
                fades ? saturate<u32>(fade_ms) : 0);
  return Value{lane};
}

ExtcallOutcome bgv_stop(CallContext& call, Args<2> args) {
  const auto [slot, fade_ms] = args;
  // While background voices are muted or something skips, the fade is dropped and the lanes stop
  // with a time of 0.
  const bool fades = !call.runtime.sound.bgv_muted && !anything_skips(call.world.skip_word());
  // kAnySlot matches each lane in turn. A slot outside the lanes matches none, so nothing stops
  // and the answer is still 1.
  for (i32 lane = 0; lane < kBgvLanes; ++lane) {
    if (slot == lane || slot == kAnySlot) {
      stop_bgv_lane(sounds(call), lane, fades ? saturate<u32>(fade_ms) : 0);
    }
  }
  return Value{1};
}

ExtcallOutcome bgv_pause(CallContext& call, Args<3> args) {
  const auto [slot, paused, fade_ms] = args;
  for (i32 lane = 0; lane < kBgvLanes; ++lane) {
    if (slot == lane || slot == kAnySlot) {
      // Unlike a stop, a pause keeps its fade even while skipping. Saturating turns a negative
      // time into 0.
      pause_bgv_lane(sounds(call), lane, paused != 0, saturate<u32>(fade_ms));
    }
  }
  return Value{1};
}

template <auto Setting>
ExtcallOutcome set_bgv_level(CallContext& call, Args<1> value) {
  // The member's type decides what is stored: the volume takes the number as it is, the mute
  // switch takes any value but 0 as true. The store comes first because the back end's level is
  // worked out from the state.
  call.runtime.sound.*Setting = value[0];
  apply_bgv_volume(call.runtime.sound, call.world.audio);
  return Value{1};
}

// These two leave the back end as it is. A switch is turned on by a call without a value.
template <bool VoiceSettings::*Setting>
ExtcallOutcome switch_on(CallContext& call, Args<1> value) {
  call.runtime.sound.*Setting = value[0] != 0;
  return Value{1};
}

template <bool VoiceSettings::*Setting>
inline constexpr Body store_switch = pops_or<switch_on<Setting>, 1>;

template <i32 VoiceSettings::*Setting>
ExtcallOutcome percent_or_full(CallContext& call, Args<1> percent) {
  call.runtime.sound.*Setting = percent[0];
  return Value{1};
}

template <i32 VoiceSettings::*Setting>
inline constexpr Body store_percent = pops_or<percent_or_full<Setting>, 100>;

template <auto Setting>
inline constexpr Body bgv_level = pops<1, set_bgv_level<Setting>>;

// These point to members of VoiceSettings but are applied to the SoundState, which works only as
// long as SoundState derives from VoiceSettings.
constexpr auto kVolume = &VoiceSettings::voice_volume_percent;
constexpr auto kEnabled = &VoiceSettings::voice_enabled;
constexpr auto kAutopan = &VoiceSettings::autopan_enabled;
constexpr auto kBgvVolume = &VoiceSettings::bgv_volume_percent;
constexpr auto kBgvMuted = &VoiceSettings::bgv_muted;

// Defaults stand in the order of the handler's arguments, so voice_enable without any means unit
// -1, switched on. The rows passed on to the wait group keep a distance of 28: index 30 leads to
// wait call 2.
constexpr Call kVoiceRows[] = {
    {0, "voice_play", pops<4, voice_play>},
    {1, "voice_stop", pops_or<voice_stop, kAnySlot, 0>},
    {2, "voice_set_volume", pops_or<voice_set_volume, 100>},
    {3, "voice_get_volume", get_sound_setting<kVolume>},
    {4, "set_voice_info", pops<4, set_voice_info>},
    {5, "voice_enable", pops_or<voice_enable, -1, 1, 0>},
    {6, "is_voice_enable", pops_or<is_voice_enable, -1>},
    {7, "", pops<1, voice_info_enable>},
    {8, "bgv_play", pops<4, bgv_play>},
    {9, "bgv_stop", pops<2, bgv_stop>},
    {10, "bgv_enable", answer<1, 1>},
    {11, "get_voice_ex_volume", pops_or<get_voice_ex_volume, 0>},
    {12, "set_voice_ex_volume", pops_or<set_voice_ex_volume, 0, 100, 0>},
    {13, "voice_check_enable", pops_or<is_voice_enable, -1>},
    {14, "voice_autopan_initialize", pops_or<voice_autopan_initialize, 0>},
    {15, "voice_autopan_enable", store_switch<kAutopan>},
    {16, "set_voice_autopan_size_over", pops_or<set_autopan_entry, 0, -1, 0, 0>},
    {17, "is_voice_autopan_enable", get_sound_setting<kAutopan>},
    {18, "voice_wait", repeats<pops_or<voice_wait, kAnySlot>, wait_for_voices>},
    {19, "bgv_pause", pops<3, bgv_pause>},
    {20, "bgv_mute", bgv_level<kBgvMuted>},
    {21, "set_bgv_volume", bgv_level<kBgvVolume>},
    {22, "get_bgv_volume", get_sound_setting<kBgvVolume>},
    {23, "set_bgv_auto_volume", answer<1, 1>},
    {24, "voice_mute", pops_or<voice_mute, 1>},
    {25, "voice_call", answer<1, 2>},
    {26, "voice_call_clear", answer<1>},
    // The voice group passes these on to the wait calls.
    same_as(28, {call_group::kWait, 0}),
    same_as(29, {call_group::kWait, 1}),
    same_as(30, {call_group::kWait, 2}),
    same_as(31, {call_group::kWait, 3}),
    same_as(32, {call_group::kWait, 4}),
    same_as(34, {call_group::kWait, 6}),
    same_as(35, {call_group::kWait, 7}),
    same_as(36, {call_group::kWait, 8}),
};

// An index here is the voice group's index plus 48: bgv_play is 8 there and 56 here. Calls that
// are full handlers in the voice group may only store or read a setting here; the volume for a
// unit, for instance, is the general voice percentage.
constexpr Call kTextRows[] = {
    {48, "voice_play", answer<1, 2>},
    {49, "voice_stop", answer<1>},
    {50, "voice_set_volume", store_percent<kVolume>},
    {51, "voice_get_volume", get_sound_setting<kVolume>},
    {52, "set_voice_info", answer<1, 3>},
    {53, "voice_enable", store_switch<kEnabled>},
    {54, "is_voice_enable", get_sound_setting<kEnabled>},
    {56, "bgv_play", pops<4, bgv_play>},
    {57, "bgv_stop", pops<2, bgv_stop>},
    {58, "bgv_enable", answer<1, 1>},
    {59, "get_voice_ex_volume", get_sound_setting<kVolume>},
    {60, "set_voice_ex_volume", store_percent<kVolume>},
    {61, "voice_check_enable", get_sound_setting<kEnabled>},
    {62, "voice_autopan_initialize", pops_or<voice_autopan_initialize, 0>},
    {63, "voice_autopan_enable", store_switch<kAutopan>},
    {64, "set_voice_autopan_size_over", pops_or<set_autopan_entry, 0, -1, 0, 0>},
    {65, "is_voice_autopan_enable", get_sound_setting<kAutopan>},
    {66, "voice_wait", answer<1, 1>},
    {67, "bgv_pause", pops<3, bgv_pause>},
    {68, "bgv_mute", bgv_level<kBgvMuted>},
    {69, "set_bgv_volume", bgv_level<kBgvVolume>},
    {70, "get_bgv_volume", get_sound_setting<kBgvVolume>},
    {71, "set_bgv_auto_volume", store_percent<kBgvVolume>},
    {72, "voice_mute", store_switch<kBgvMuted>},
    {73, "voice_call", answer<1, 2>},
    {74, "voice_call_clear", answer<1>},
};

}  // namespace

const CallTable kVoiceCalls = table_of<call_group::kVoice, kVoiceRows>;
const CallTable kTextVoiceCalls = table_of<call_group::kText, kTextRows>;

}  // namespace tova
