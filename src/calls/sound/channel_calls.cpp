// Sound effects in the newer dialect: sixteen channels that keep settings of their own, and four
// prefixes of names that have a volume. A number out of range makes a call do nothing.
#include "audio/sound_levels.h"
#include "audio/voice_panning.h"
#include "calls/call_tables.h"
#include "calls/sound/sound_arguments.h"
#include "runtime/interface_passes.h"

namespace tova {
namespace {

using namespace sound_flag;

// Channels share the Se category with nothing else in this dialect's calls: the channel number is
// the slot of the key, so each channel holds one sound at a time.
constexpr SoundKey channel_key(i32 channel) { return {SoundCategory::Se, channel}; }

template <typename Table>
auto* find_row(Table& table, i32 index) {
  // The cast makes a negative index huge, so the one comparison refuses both ends: -1 fails it
  // just as an index equal to the size does. The pointer leads into the table itself, so writes
  // through it change the stored row.
  return static_cast<size_t>(index) < table.size() ? &table[index] : nullptr;
}

RegisteredChannel* find_channel(CallContext& call, i32 channel) {
  return find_row(call.runtime.sound.registered_channels, channel);
}

// The volume is a percentage, and a raw level is a hundred times that: 50 becomes 5000, capped at
// kFullRaw. The cap is taken on unsigned values, so -1 gives -100, which reads as 4294967196 and
// ends as kFullRaw.
void apply_channel_volume(AudioBackend& audio, const RegisteredChannel& channel,
                          AudioHandle sound) {
  // A channel without a volume of its own leaves the sound at the level it already has.
  if (!channel.enabled) return;
  // The back end's errors of a channel's settings are dropped, as those of every sound call are
  // unless a warning names them: a sound that is gone or was never loaded has nothing to set.
  std::ignore = audio.set_channel_volume(
      sound, static_cast<i32>(std::min<u32>(wrapping_mul(channel.volume, 100), kFullRaw)));
}

void apply_registered_channel(AudioBackend& audio, const RegisteredChannel& channel,
                              AudioHandle sound) {
  apply_channel_volume(audio, channel, sound);
  if (channel.frequency_set) std::ignore = audio.set_slot_frequency(sound, channel.frequency);
}

// The search runs from the last prefix to the first, so when two set prefixes both fit the name,
// the one with the higher number decides. No match gives no value, which is different from a
// volume of 0.
std::optional<i32> prefix_volume(const SoundState& state, std::string_view name) {
  const auto& prefixes = state.sound_prefixes;
  const auto found = std::find_if(prefixes.rbegin(), prefixes.rend(), [&](const auto& prefix) {
    return prefix.set && name.starts_with(prefix.name);
  });
  if (found == prefixes.rend()) return std::nullopt;
  return std::min(saturating_mul(found->volume, 100), kFullRaw);
}

// The caller must have had the channel and the selector checked by `take_channel`, because both
// are used here without a test. The result is empty when the name does not resolve or the load
// fails.
std::optional<AudioHandle> load_channel(CallContext& call, i32 channel, i32 filename, i32 selector,
                                        u32 flags) {
  const auto name = call.strings().resolve_resource_name(filename);
  if (!name) return std::nullopt;
  const auto sound = load_and_play_category(
      sounds(call), {channel_key(channel), kSelectorGroups[selector], *name, flags});
  if (!sound) return std::nullopt;
  // A matching prefix takes the place of the channel's settings altogether: its volume is used,
  // and the channel's frequency is not applied either.
  if (const auto raw = prefix_volume(call.runtime.sound, *name)) {
    std::ignore = call.world.audio.set_channel_volume(*sound, *raw);
  } else {
    apply_registered_channel(call.world.audio, *find_channel(call, channel), *sound);
  }
  return sound;
}

// Null for a channel or a selector that does not exist.
RegisteredChannel* take_channel(CallContext& call, i32 channel, i32 selector, u32 flags) {
  RegisteredChannel* const record =
      find_row(kSelectorGroups, selector) ? find_channel(call, channel) : nullptr;
  if (!record) return nullptr;
  // This comes after the checks, so a call with a bad selector leaves the channel's sound alone.
  // Only the flags are replaced below; the volume and frequency of the channel outlive its sound.
  sounds(call).remove(channel_key(channel));
  record->flags = flags;
  return record;
}

// While the script is skipped, a one-off effect is dropped, but one that loops or carries
// kEvenWhenSkipping still plays.
bool is_skipped(const CallContext& call, u32 flags) {
  return (flags & (kLoop | kEvenWhenSkipping)) == 0 && mode_or_ctrl_skips(call.world.skip_word());
}

// The fade time counts only with kFadeIn; without that flag the sound starts at once, whatever
// `fade_ms` holds.
void start(CallContext& call, AudioHandle sound, u32 flags, i32 fade_ms) {
  AudioBackend& audio = call.world.audio;
  if (flags & kPendingPan) {
    // The exchange puts the pan back to 0, so a position from `se_set_pan` serves one sound. It is
    // set before playback begins, and a sound without the flag leaves it pending for a later one.
    std::ignore = audio.set_slot_pan(sound, std::exchange(call.runtime.sound.pending_pan, 0));
  }
  // A sound that cannot start has been warned of by its load, and the call goes on without it.
  std::ignore =
      audio.play_handle(sound, flags & kLoop, flags & kFadeIn ? saturate<u32>(fade_ms) : 0);
}

// The wait lasts one frame and hands the channel on to `settle_wait`, which `repeats` pairs with
// the call in kRows. The sound is thus polled once a frame.
ExtcallOutcome wait_for_channel(i32 channel, i32 value) {
  return Wait{value, WaitRequest::Frame(1), RunAgain{channel}};
}

// While the sound plays, with no skip and no click, this asks for another frame. The lookup
// further down is not tested because waits are requested only for channels that were found.
ExtcallOutcome settle_wait(CallContext& call, i32 channel) {
  constexpr u32 kCutOffMs = 1000;
  const SoundContext context = sounds(call);
  const SoundKey key = channel_key(channel);
  if (context.is_sounding(key)) {
    const bool clicked =
        masked_view(call.world).triggered(key_bit::kAdvance, call.runtime.buttons.release_mode);
    if (!anything_skips(call.world.skip_word()) && !clicked)
      return wait_for_channel(channel, channel);
    // A skip or a click ends the wait at once, while the sound fades out over a second on its own.
    std::ignore = context.audio.stop_slot_faded(*context.sound_of(key), kCutOffMs);
  } else if (!(find_channel(call, channel)->flags & kPreloaded)) {
    // A finished sound gives its channel back, but a preloaded one stays, so that `se_play` can
    // start it again.
    context.remove(key);
  }
  return Continue{};
}

ExtcallOutcome se_load(CallContext& call, Args<3> args) {
  const auto [filename, channel, selector] = args;
  // The old sound goes before the new one is loaded, so a name that does not resolve leaves the
  // channel empty. Nothing is started here; that is left to `se_play`.
  if (take_channel(call, channel, selector, kPreloaded)) {
    load_channel(call, channel, filename, selector, kPreloaded);
  }
  return Continue{};
}

// The longer form brings a volume and a frequency for the channel.
template <size_t N>
ExtcallOutcome load_and_play(CallContext& call, Args<N> args) {
  // The number must be settled first: it is the key of everything below and also the answer to the
  // script.
  const i32 channel = sounds(call).slot_or_first_unused(channel_key(args[0]), kSeChannels);
  const i32 filename = args[1];
  const auto flags = static_cast<u32>(args[2]);
  const i32 fade_ms = args[3];
  const i32 selector = args[4];
  // Taking the channel before the test for skipping means that a skipped play still ends the
  // channel's earlier sound, and the script still gets its channel number.
  RegisteredChannel* const record = take_channel(call, channel, selector, flags);
  if (!record) return Continue{};
  if (is_skipped(call, flags)) return Value{channel};
  // Seven arguments switch on both the volume and the frequency. This has to precede the load,
  // since `load_channel` applies the record to the new sound.
  if constexpr (N > 5) *record = {flags, true, args[5], true, args[6]};
  if (const auto sound = load_channel(call, channel, filename, selector, flags)) {
    start(call, *sound, flags, fade_ms);
  }
  if (flags & kWait && !skips_scene(call)) return wait_for_channel(channel, channel);
  return Value{channel};
}

ExtcallOutcome se_play(CallContext& call, Args<3> args) {
  const auto [channel, flags, fade_ms] = args;
  RegisteredChannel* const record = find_channel(call, channel);
  if (!record) return Continue{};
  // The lower 16 bits come from this call and the upper 16 stay as the load left them: a record of
  // 0x00030001 played with flags 0x0004 becomes 0x00030004.
  record->flags = (record->flags & 0xFFFF0000) | (flags & 0xFFFF);
  if (is_skipped(call, flags)) return Continue{};
  if (const auto sound = sounds(call).sound_of(channel_key(channel))) {
    // Settings changed since the load without `apply_now` reach the sound here, before it starts.
    apply_registered_channel(call.world.audio, *record, *sound);
    start(call, *sound, flags, fade_ms);
  }
  if (flags & kWait && !skips_scene(call)) return wait_for_channel(channel, 1);
  return Continue{};
}

ExtcallOutcome se_wait(CallContext& call, Args<1> args) {
  const auto [channel] = args;
  // While scenes are skipped there is no wait at all, not even the one frame.
  if (!find_channel(call, channel) || skips_scene(call)) return Continue{};
  return wait_for_channel(channel, 1);
}

// Without a fade time, this unloads even the sounds that `se_load` asked to keep.
void end_channels(CallContext& call, i32 which, std::optional<u32> fade_ms) {
  const SoundContext context = sounds(call);
  for (i32 channel = 0; channel < kSeChannels; ++channel) {
    // kAnySlot takes in all channels; any other number outside the range matches none, so the loop
    // changes nothing.
    if (which != channel && which != kAnySlot) continue;
    RegisteredChannel& record = *find_channel(call, channel);
    record.flags &= ~kLoop;
    // `se_stop` also drops the channel's own volume and frequency, while `se_unload`, which passes
    // no fade time, leaves them for the next sound.
    if (fade_ms) record.enabled = record.frequency_set = false;
    const auto sound = context.sound_of(channel_key(channel));
    // An empty optional compares less than any value, so an unload never takes this branch. A
    // fading sound stays recorded under its channel.
    if (sound && fade_ms > 0U) {
      std::ignore = context.audio.stop_slot_faded(*sound, *fade_ms);
    } else if (sound && fade_ms && record.flags & kPreloaded) {
      // With a fade time of 0, a preloaded sound is stopped but stays loaded. The branch below
      // removes the others, and also clears the flags of channels that hold no sound.
      std::ignore = context.audio.stop_slot(*sound);
    } else {
      context.remove(channel_key(channel));
      record.flags = 0;
    }
  }
}

ExtcallOutcome se_stop(CallContext& call, Args<2> args) {
  const auto [channel, fade_ms] = args;
  // During a skip the fade time becomes 0, not an empty optional, so preloaded sounds are still
  // kept.
  end_channels(call, channel, anything_skips(call.world.skip_word()) ? 0 : saturate<u32>(fade_ms));
  return Continue{};
}

ExtcallOutcome se_unload(CallContext& call, Args<1> channel) {
  end_channels(call, channel[0], std::nullopt);
  return Continue{};
}

ExtcallOutcome se_set_volume(CallContext& call, Args<2> args) {
  const auto [percent, selector] = args;
  if (!find_row(kSelectorGroups, selector)) return Continue{};
  // The selector is checked first because indexing would otherwise make an entry for a selector
  // that has no group.
  call.runtime.sound.se_volume_percents[selector] = percent;
  apply_group_volumes(call.runtime.sound, call.world.audio);
  return Continue{};
}

ExtcallOutcome se_get_volume(CallContext& call, Args<1> selector) {
  if (!find_row(kSelectorGroups, selector[0])) return Continue{};
  return Value{value_in(call.runtime.sound.se_volume_percents, selector[0]).value_or(100)};
}

ExtcallOutcome se_mute(CallContext& call, Args<2> args) {
  const auto [muted, selector] = args;
  if (!find_row(kSelectorGroups, selector)) return Continue{};
  // The switch is kept apart from the percentage, so unmuting brings back the volume that was set
  // before.
  call.runtime.sound.se_enabled[selector] = muted == 0;
  apply_group_volumes(call.runtime.sound, call.world.audio);
  return Continue{};
}

// The position is a twentieth of the screen.
ExtcallOutcome se_set_pan(CallContext& call, Args<1> position) {
  constexpr i32 kColumns = 20;
  const auto width = static_cast<i32>(call.world.logical_size.width);
  // On a screen 1280 wide a column is 64, so position 10 gives 640, while 21 gives the full 1280
  // and -3 gives 0. Bounding the position before multiplying keeps large numbers from overflowing.
  const i32 x = position[0] > kColumns ? width : std::max(position[0], 0) * (width / kColumns);
  SoundState& state = call.runtime.sound;
  // Nothing that is playing moves: the pan waits for the next sound started with kPendingPan.
  state.pending_pan =
      pan_for_position(static_cast<float>(x), static_cast<float>(width), state.autopan_limit);
  return Continue{};
}

ExtcallOutcome se_set_freq(CallContext& call, Args<3> args) {
  const auto [channel, frequency, apply_now] = args;
  RegisteredChannel* const record = find_channel(call, channel);
  if (!record) return Continue{};
  // Zero or less switches the channel's own frequency off, so later sounds keep the one they were
  // loaded with.
  record->frequency_set = frequency > 0;
  record->frequency = frequency;
  const auto sound = sounds(call).sound_of(channel_key(channel));
  // A frequency the back end refuses leaves the sound as it was; the channel keeps it for later.
  if (sound && apply_now != 0) std::ignore = call.world.audio.set_slot_frequency(*sound, frequency);
  return Continue{};
}

ExtcallOutcome se_set_ch_volume(CallContext& call, Args<3> args) {
  const auto [channel, volume, apply_now] = args;
  RegisteredChannel* const record = find_channel(call, channel);
  if (!record) return Continue{};
  // A negative volume switches the channel's setting off; even with `apply_now` the current sound
  // then stays as loud as it is.
  record->enabled = volume >= 0;
  record->volume = volume;
  const auto sound = sounds(call).sound_of(channel_key(channel));
  if (sound && apply_now != 0) apply_channel_volume(call.world.audio, *record, *sound);
  return Continue{};
}

// The frequency of the channel's sound, if it has one.
std::optional<i32> get_ch_frequency(const SoundContext& context, i32 channel) {
  const auto sound = context.sound_of(channel_key(channel));
  if (!sound) return std::nullopt;
  const auto frequency = context.audio.get_slot_frequency(*sound);
  return frequency ? std::optional(*frequency) : std::nullopt;
}

ExtcallOutcome se_get_ch_freq(CallContext& call, Args<1> channel) {
  // The answer is -1 both when the channel has no sound and when the back end cannot tell the
  // frequency.
  return Value{get_ch_frequency(sounds(call), channel[0]).value_or(-1)};
}

// A call on the prefix that its first argument numbers.
template <size_t N, ExtcallOutcome (*Act)(CallContext&, RegisteredPrefix&, Args<N>)>
ExtcallOutcome on_prefix(CallContext& call, Args<N> args) {
  // A number out of range ends here without a value, so the handlers can take the prefix by
  // reference and need no check.
  RegisteredPrefix* const prefix = find_row(call.runtime.sound.sound_prefixes, args.front());
  return prefix ? Act(call, *prefix, args) : Continue{};
}

template <u8 N, ExtcallOutcome (*Act)(CallContext&, RegisteredPrefix&, Args<N>)>
inline constexpr Body with_prefix = pops<N, on_prefix<N, Act>>;

ExtcallOutcome set_se_info(CallContext& call, RegisteredPrefix& prefix, Args<4> args) {
  const auto [number, name, volume, enabled] = args;
  // The kEmptyString operand puts the row back to its defaults but keeps the name, so
  // `set_se_ex_volume` can bring the same prefix back later.
  prefix = name == static_cast<i32>(kEmptyString)
               ? RegisteredPrefix{.name = prefix.name}
               : RegisteredPrefix{call.resource_name(name), enabled, volume, true};
  return Continue{};
}

ExtcallOutcome get_se_ex_volume(CallContext&, RegisteredPrefix& prefix, Args<1>) {
  return prefix.set ? ExtcallOutcome(Value{prefix.volume}) : Continue{};
}

ExtcallOutcome set_se_ex_volume(CallContext&, RegisteredPrefix& prefix, Args<2> args) {
  // Setting a volume also marks the prefix as set and enabled, even if it was reset before.
  prefix = {prefix.name, 1, args[1], true};
  return Continue{};
}

ExtcallOutcome se_enable(CallContext&, RegisteredPrefix& prefix, Args<2> args) {
  if (prefix.set) prefix.enabled = args[1];
  return Continue{};
}

ExtcallOutcome is_se_enable(CallContext&, RegisteredPrefix& prefix, Args<1>) {
  // Here -1 stands for a prefix that is not set, where `get_se_ex_volume` gives no value at all.
  return Value{prefix.set ? prefix.enabled : -1};
}

using enum Dialect;

// The rows wrapped in `repeats` are the ones that can wait; `settle_wait` carries on for them.
// Rows 2 and 17 share one body and differ only in the number of arguments.
constexpr Call kRows[] = {
    {0, "se_load", pops<3, se_load>, Newer},
    {1, "se_play", repeats<pops<3, se_play>, settle_wait>, Newer},
    {2, "se_play_ex", repeats<pops<5, load_and_play<5>>, settle_wait>, Newer},
    {3, "se_stop", pops<2, se_stop>, Newer},
    {4, "se_set_volume", pops<2, se_set_volume>, Newer},
    {5, "se_get_volume", pops<1, se_get_volume>, Newer},
    {6, "se_unload", pops<1, se_unload>, Newer},
    {7, "se_wait", repeats<pops<1, se_wait>, settle_wait>, Newer},
    {8, "set_se_info", with_prefix<4, set_se_info>, Newer},
    {9, "get_se_ex_volume", with_prefix<1, get_se_ex_volume>, Newer},
    {10, "set_se_ex_volume", with_prefix<2, set_se_ex_volume>, Newer},
    {11, "se_enable", with_prefix<2, se_enable>, Newer},
    {12, "is_se_enable", with_prefix<1, is_se_enable>, Newer},
    {13, "se_set_pan", pops<1, se_set_pan>, Newer},
    {14, "se_mute", pops<2, se_mute>, Newer},
    {15, "se_set_freq", pops<3, se_set_freq>, Newer},
    {16, "se_get_ch_freq", pops<1, se_get_ch_freq>, Newer},
    {17, "se_play_ch_ex", repeats<pops<7, load_and_play<7>>, settle_wait>, Newer},
    {18, "se_set_ch_volume", pops<3, se_set_ch_volume>, Newer},
};

}  // namespace

const CallTable kChannelCalls = table_of<call_group::kSe, kRows>;

}  // namespace tova
