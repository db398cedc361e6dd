// Background music on two script slots, and the music and master volumes.
#include "audio/sound_levels.h"
#include "base/log.h"
#include "calls/call_tables.h"
#include "calls/sound/sound_arguments.h"

namespace tova {
namespace {

constexpr u32 kMusicSlots = 2;

constexpr SoundKey music(i32 slot) { return {SoundCategory::Bgm, slot}; }
// The cast makes a negative slot a large number, so one comparison leaves just 0 and 1.
constexpr bool is_music_slot(i32 slot) { return static_cast<u32>(slot) < kMusicSlots; }

// This is wider than the newer dialect: standard scripts that read the clock count as well. The
// two tests are not interchangeable, since rotation and reservations go by the dialect alone.
bool is_newer_game(const CallContext& call) {
  return call.world.assets.newer_dialect || call.world.assets.script_calls_time;
}

// Only newer games are given the slot as a value; for the others the call leaves no answer.
ExtcallOutcome slot_result(const CallContext& call, i32 slot) {
  return is_newer_game(call) ? ExtcallOutcome(Value{slot}) : Continue{};
}

u32 fade_time(const CallContext& call, u32 time) {
  // Skipping cuts a fade to a sixteenth: 1600 becomes 100, and anything below 16 becomes 0.
  return anything_skips(call.world.skip_word()) ? time >> 4 : time;
}

// The flag is the factor as well: fade-ins come in units of 4 ms.
u32 fade_in_ms(const CallContext& call, u32 flags, u32 units) {
  // Without the flag the product is 0, so there is no fade. With it, 250 units make 1000 ms, or 60
  // ms during a skip, because 250 >> 4 is 15.
  return (flags & sound_flag::kFadeIn) * fade_time(call, units);
}

// Only the script's records go; the back end's sound is not touched. A caller that wants it ended
// must release it first, while the handle can still be looked up.
void forget(SoundState& state, i32 slot) {
  state.category_sounds.erase(music(slot));
  state.bgm_tracks.erase(slot);
}

// Music that `bgm_stop` is fading out may finish.
void give_up(const SoundContext& context, i32 slot) {
  const auto handle = context.sound_of(music(slot));
  // A stopping sound is left to the back end and merely loses its script slot. From then on no
  // script slot names it, which is how `make_room` recognises it.
  if (handle && !(*context.audio.slot_ref(*handle))->is_stopping()) context.release(music(slot));
  forget(context.state, slot);
}

// ...unless its back-end slot is needed.
void make_room(const SoundContext& context) {
  for (size_t index = 0; index < kMusicSlots; ++index) {
    const AudioHandle handle{sound_group::kBgm, index};
    const bool named = context.sound_of(music(0)) == handle || context.sound_of(music(1)) == handle;
    // The free count is asked again in each round, so once one leftover has been released the
    // other may go on fading.
    if (!named && context.audio.free_slot_count(sound_group::kBgm) == 0) {
      std::ignore = context.audio.release_slot(handle);  // an empty slot is already free
    }
  }
}

// Frees script slot 0 for new music. The old music goes on under slot 1 when there is room for it.
void rotate_slots(const SoundContext& context, bool newer_dialect) {
  SoundState& state = context.state;
  for (i32 slot = 0; newer_dialect && is_music_slot(slot); ++slot) {
    const BgmTrack* const track = find_in(state.bgm_tracks, slot);
    // Music that `bgm_load` prepared has not started, so the test for use below could take it for
    // finished and forget it.
    if (track && track->flags & sound_flag::kPreloaded) continue;
    // After a rotation a script slot's sound is not in the back-end slot of the same number.
    const auto handle = context.sound_of(music(slot));
    // In the newer dialect, a script slot whose music has ended is cleared first, so that slot 1
    // can count as empty in the test for moving.
    if (!handle || context.audio.query_native_sound(*handle, kSelectorInUse) == 0) {
      forget(state, slot);
    }
  }
  const size_t free_slots = context.audio.free_slot_count(sound_group::kBgm);
  // With no slot free the whole group is released, so both script slots must be forgotten too, or
  // they would name sounds that are gone.
  if (free_slots == 0) {
    context.audio.release_group_slots(sound_group::kBgm);
    forget(state, 0);
    forget(state, 1);
  } else if (free_slots == 1 && context.sound_of(music(0)) &&
             !(newer_dialect && state.category_sounds.contains(music(1)))) {
    // The sound and its track move together, so that slot 1's name, flags and loop still describe
    // what it plays. In the newer dialect this happens only when slot 1 holds nothing; with two
    // slots free no move is needed.
    state.category_sounds[music(1)] = *take_from(state.category_sounds, music(0));
    if (auto track = take_from(state.bgm_tracks, 0)) state.bgm_tracks[1] = std::move(*track);
  }
}

// While scenes are skipped the track is only noted.
std::optional<AudioHandle> load_bgm_slot(CallContext& call, i32 slot, const std::string& name,
                                         u32 flags) {
  const SoundContext context = sounds(call);
  const bool newer_dialect = call.world.assets.newer_dialect;
  // The order matters: once the slot's old music is given up, `make_room` can see that no script
  // slot names it and release it if necessary.
  give_up(context, slot);
  make_room(context);

  std::optional<AudioHandle> loaded;
  // Newer games also treat running through the history as a skip; older ones look at the scene
  // alone.
  const bool skipped =
      is_newer_game(call) ? skips_scene(call) : scene_skips(call.world.skip_word());
  if (!skipped) {
    loaded = load_and_play_category(context, {music(slot), sound_group::kBgm, name, flags});
  } else if (const auto reserved =
                 newer_dialect ? context.audio.reserve_bgm_slot() : std::nullopt) {
    // A skipped track in the newer dialect still holds a back-end slot under its script slot. The
    // result stays empty, so the caller does not try to play it.
    context.record(music(slot), *reserved);
  }
  // The track is noted even if the load failed, with `play` left for the caller to set.
  context.state.bgm_tracks[slot] = {
      .name = name, .flags = flags, .loop = (flags & sound_flag::kLoop) != 0};

  const SoundEntry* const own = find_in(context.state.category_sounds, music(slot));
  const SoundEntry* const other = find_in(context.state.category_sounds, music(slot ^ 1));
  // The back end may hand out the slot that the other script slot still names. Both would then
  // control one sound, so the older claim is dropped; `slot ^ 1` turns 0 into 1 and 1 into 0.
  if (newer_dialect && own && other && own->handle == other->handle)
    forget(context.state, slot ^ 1);
  return loaded;
}

// The range is read back from the back end in frames, so this must follow `apply_native_range`,
// which takes bytes. The track already exists, because `load_bgm_slot` has just noted it.
void note_loop_range(CallContext& call, i32 slot, AudioHandle handle) {
  if (const auto frames = call.world.audio.get_slot_loop_frames(handle)) {
    call.runtime.sound.bgm_tracks[slot].loop_range = *frames;
  }
}

ExtcallOutcome bgm_play(CallContext& call, Args<7> args) {
  const auto [given_slot, filename, flags, fade_units, initial_bytes, loop_start_bytes,
              loop_end_bytes] = args;
  const i32 slot = given_slot == kAnySlot ? 0 : given_slot;
  if (!is_music_slot(slot)) return Continue{};
  const auto name = call.strings().resolve_resource_name(filename);
  if (!name) return slot_result(call, slot);
  // Rotation waits until the name is resolved, so a name that cannot be found does not disturb the
  // music. A script that gives the slot itself gets no rotation.
  if (given_slot == kAnySlot) rotate_slots(sounds(call), call.world.assets.newer_dialect);
  const auto handle = load_bgm_slot(call, slot, *name, flags);
  // There is no handle when the load failed or was skipped, yet a newer game still gets its slot
  // number.
  if (!handle) return slot_result(call, slot);

  AudioBackend& audio = call.world.audio;
  const NativeRange range{(flags & sound_flag::kNativeRange) != 0, initial_bytes, loop_start_bytes,
                          loop_end_bytes};
  // A range that is refused only brings a warning, and the music plays without it.
  if (const auto applied = audio.apply_native_range(*handle, range); !applied) {
    TOVA_WARN(log::kRuntime, "[trace-audio] BGM native range could not be applied: {}",
              applied.error());
  }
  const auto played =
      audio.play_handle(*handle, flags & sound_flag::kLoop, fade_in_ms(call, flags, fade_units));
  if (!played) {
    TOVA_WARN(log::kRuntime, "[trace-audio] BGM native PlayFade failed: {}", played.error());
  }
  call.runtime.sound.bgm_tracks[slot].play = true;
  note_loop_range(call, slot, *handle);
  return slot_result(call, slot);
}

ExtcallOutcome bgm_load(CallContext& call, Args<5> args) {
  const auto [slot, filename, initial_bytes, loop_start_bytes, loop_end_bytes] = args;
  if (!is_music_slot(slot)) return Continue{};
  const auto name = call.strings().resolve_resource_name(filename);
  // kPreloaded is noted with the track and protects it from being forgotten by `rotate_slots`
  // before it is played.
  const auto handle =
      name ? load_bgm_slot(call, slot, *name, sound_flag::kPreloaded) : std::nullopt;
  if (!handle) return slot_result(call, slot);

  // This call has no flags to ask for a range, so any value other than zero does: 0, 0 and 4096
  // turn it on, three zeros do not.
  const NativeRange range{(initial_bytes | loop_start_bytes | loop_end_bytes) != 0, initial_bytes,
                          loop_start_bytes, loop_end_bytes};
  if (const auto applied = call.world.audio.apply_native_range(*handle, range); !applied) {
    TOVA_WARN(log::kRuntime, "[trace-audio] BGM preload range could not be applied: {}",
              applied.error());
  }
  note_loop_range(call, slot, *handle);
  return slot_result(call, slot);
}

ExtcallOutcome bgm_play2(CallContext& call, Args<3> args) {
  const auto [slot, flags, fade_units] = args;
  if (!is_music_slot(slot)) return Continue{};
  const auto handle = sounds(call).sound_of(music(slot));
  if (!handle) return slot_result(call, slot);

  AudioBackend& audio = call.world.audio;
  const bool loop = flags & sound_flag::kLoop;
  const auto played = audio.play_handle(*handle, loop, fade_in_ms(call, flags, fade_units));
  if (!played) {
    TOVA_WARN(log::kRuntime, "[trace-audio] BGM loaded PlayFade failed: {}", played.error());
  }
  if (BgmTrack* track = find_in(call.runtime.sound.bgm_tracks, slot)) {
    // The track counts as playing only if the start succeeded and the back end can report a volume
    // for it.
    track->play = played && audio.get_slot_channel_volume(*handle);
    track->loop = loop;
    // The new flags replace those of the load, so unless the script passes kPreloaded again,
    // rotation may forget the track once it ends.
    track->flags = flags;
  }
  return slot_result(call, slot);
}

ExtcallOutcome bgm_stop(CallContext& call, Args<2> args) {
  const auto [which, fade_ms] = args;
  const SoundContext context = sounds(call);
  for (i32 slot = 0; is_music_slot(slot); ++slot) {
    if (which != slot && which != kAnySlot) continue;
    if (const auto handle = context.sound_of(music(slot))) {
      if (call.world.assets.newer_dialect) context.audio.set_bgm_reservation(*handle, false);
      // The handle stays recorded under the slot while the fade runs, so `give_up` can later see
      // that the sound is stopping and let it finish. Only the track is erased.
      std::ignore = context.audio.stop_slot_faded(*handle, fade_time(call, fade_ms));
    }
    context.state.bgm_tracks.erase(slot);
  }
  return Continue{};
}

using ApplyLevel = void (*)(const SoundState&, AudioBackend&);

// The setting and the function that applies it are template arguments, so music and master volume
// share this body. The percentage is clamped before it is stored, and getters thus read the value
// in use.
template <i32 SoundState::*Percent, ApplyLevel Apply>
ExtcallOutcome set_volume(CallContext& call, Args<1> percent) {
  call.runtime.sound.*Percent = clamp_percent(percent[0]);
  Apply(call.runtime.sound, call.world.audio);
  return Value{1};
}

template <bool SoundState::*Muted, ApplyLevel Apply>
ExtcallOutcome mute(CallContext& call, Args<1> muted) {
  // The percentage is not touched, so unmuting restores the earlier level.
  call.runtime.sound.*Muted = muted[0] != 0;
  Apply(call.runtime.sound, call.world.audio);
  return Value{1};
}

// Without a percentage the one that was set stays.
ExtcallOutcome bgm_set_auto_volume(CallContext& call) {
  SoundState& state = call.runtime.sound;
  // The current percentage serves as the default for the second argument. The first defaults to 0,
  // so a call without arguments mutes the automatic volume.
  const auto [enable, percent] = call.pop_or(0, state.bgm_auto_volume_percent);
  state.bgm_auto_volume_muted = enable == 0;
  state.bgm_auto_volume_percent = clamp_percent(percent);
  if (state.bgm_auto_volume_muted) apply_bgm_volume(state, call.world.audio);
  return Value{1};
}

ExtcallOutcome mute_bgm_auto_volume(CallContext& call, Args<1> muted) {
  call.runtime.sound.bgm_auto_volume_muted = muted[0] != 0;
  return Value{1};
}

ExtcallOutcome get_bgm_filename(CallContext& call, Args<1> operand) {
  const auto name = call.strings().resolve_resource_name(operand[0]);
  // The script gets the number of a string added at run time, or 0 if the name does not resolve or
  // cannot be added.
  return Value{name ? call.vm.string_bank.add_runtime_string(*name).value_or(0) : 0};
}

// The numbers after a body in `pops_or` stand in for missing arguments: `bgm_set_volume` alone
// means 100, and `bgm_mute` alone mutes.
constexpr Call kRows[] = {
    {0, "bgm_play", pops<7, bgm_play>},
    {1, "bgm_stop", pops<2, bgm_stop>},
    {2, "bgm_set_volume",
     pops_or<set_volume<&SoundState::bgm_volume_percent, apply_bgm_volume>, 100>},
    {3, "bgm_get_volume", get_sound_setting<&SoundState::bgm_volume_percent>},
    {4, "bgm_get_auto_volume", get_sound_setting<&SoundState::bgm_auto_volume_percent>},
    {5, "bgm_set_volume_users", unimplemented},
    {6, "bgm_set_auto_volume", takes_itself<2, bgm_set_auto_volume>},
    {7, "bgm_pause", unimplemented},
    {8, "get_bgm_filename", pops_or<get_bgm_filename, 0>},
    {9, "bgm_load", pops<5, bgm_load>},
    {10, "bgm_play2", pops<3, bgm_play2>},
    {11, "set_master_volume",
     pops_or<set_volume<&SoundState::master_volume_percent, apply_master_volume>, 100>},
    {12, "get_master_volume", get_sound_setting<&SoundState::master_volume_percent>},
    {13, "mute_master_volume", pops_or<mute<&SoundState::master_muted, apply_master_volume>, 1>},
    {14, "bgm_mute", pops_or<mute<&SoundState::bgm_muted, apply_bgm_volume>, 1>},
    {15, "mute_bgm_auto_volume", pops_or<mute_bgm_auto_volume, 1>},
    {16, "1_get_bgm_status", answer<0>},
    {17, "1_get_bgm_pos", answer<0>},
    {18, "get_bgm_ch", answer<0>},
};

}  // namespace

const CallTable kMusicCalls = table_of<call_group::kBgm, kRows>;

}  // namespace tova
