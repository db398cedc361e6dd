/*
 * Each pass builds a SoundContext from the world and hands it to the audio layer, so nothing is
 * kept here between frames. The state lives in runtime.sound. A loaded save leaves a flag and a
 * set of lanes there, and update_script_sounds takes both out and acts on them once. Spoken lines,
 * whether from a message or from the history, go through update_voice_history and then
 * play_voice_mix on lane 0.
 */
#include "runtime/sound_passes.h"

#include "audio/background_voices.h"
#include "audio/voice_panning.h"
#include "audio/voices.h"
#include "base/ascii.h"
#include "base/log.h"
#include "runtime/world.h"

namespace tova {
namespace {

// Prefers the live sprite and falls back to the slot's native record, which needs a placement for
// its width. The position is cut to a whole pixel before half the width is added: x 10.7 and width
// 5 give 10 + 2 = 12. The sum is made in 64 bits because trunc_sat may already sit at the end of
// its range.
std::optional<float> speaker_x(const World& world, i32 slot) {
  const SpriteSlot* record = world.runtime.stage.slots.find(slot);
  if (!record) return std::nullopt;
  const auto centre = [](float x, u32 width) {
    const i64 pixel = i64{trunc_sat(x)} + width / 2;
    return static_cast<float>(pixel);
  };
  if (const Sprite* sprite =
          record->sprite ? find_sprite(world.sprites, *record->sprite) : nullptr) {
    return centre(sprite->pos.x, sprite->cell_size.width);
  }
  if (!record->native || !record->placement) return std::nullopt;
  return centre(record->native->pos.x, record->placement->size.width);
}

// The first loop ends only because remove takes the entry out of category_sounds, so it asks for
// begin() afresh each time instead of keeping an iterator.
void restore_music(const SoundContext& context) {
  SoundState& state = context.state;
  while (!state.category_sounds.empty()) context.remove(state.category_sounds.begin()->first);
  context.audio.release_group_slots(sound_group::kBgm);  // music that was left to fade out
  state.bgv_lanes = {};

  // A save may name more tracks than there are music slots: those past them would be decoded
  // whole only to find no slot.
  const size_t slots = context.audio.free_slot_count(sound_group::kBgm);
  // With 2 slots and 4 tracks, the third finds tried at 2 and logs the warning, and the fourth is
  // skipped without another.
  size_t tried = 0;
  // The tracks are taken out of the state first, so a load that writes to bgm_tracks cannot
  // disturb this loop, and tracks that are passed over do not linger there.
  for (const auto& [slot, track] : std::exchange(state.bgm_tracks, {})) {
    if (tried++ == slots) {
      TOVA_WARN(log::kRuntime,
                "[trace-audio] restored bgm slot={} name={} and those after it are passed over: "
                "the save names more tracks than the {} music slots",
                slot, track.name, slots);
    }
    if (tried > slots) continue;
    const SoundLoad load{.key = {SoundCategory::Bgm, slot},
                         .group = sound_group::kBgm,
                         .name = track.name,
                         .flags = track.loop ? sound_flag::kLoop : 0,
                         .play = true,
                         .loop_range = track.loop_range};
    if (load_and_play_category(context, load)) {
      TOVA_TRACE("[trace-audio] restored bgm slot={} name={}", slot, track.name);
    } else {
      TOVA_WARN(log::kRuntime, "[trace-audio] restored bgm slot={} name={} failed", slot,
                track.name);
    }
  }
}

// A message's voice field can hold a link instead.
bool names_a_voice(std::string_view name) {
  return !name.empty() && name != "#" && !starts_with_ignoring_case(name, "http:") &&
         !starts_with_ignoring_case(name, "https:");
}

}  // namespace

SoundContext sound_context(World& world) {
  Runtime& runtime = world.runtime;
  // The last entry holds a reference to the world, so a context must not outlive it.
  return {runtime.sound,
          world.audio,
          world.resolver,
          world.budget,
          runtime.system_ini,
          runtime.clock_ms,
          [&world](i32 slot) { return speaker_x(world, slot); }};
}

void begin_audio_frame(World& world) { world.audio.set_sound_clock(world.runtime.clock_ms); }

// Music goes first because restore_music removes the category sounds and empties bgv_lanes, which
// would wipe out lanes restored before it.
void update_script_sounds(World& world) {
  const SoundContext context = sound_context(world);
  if (std::exchange(context.state.audio_restore_pending, false)) restore_music(context);
  if (const auto lanes = std::exchange(context.state.restored_bgv_lanes, std::nullopt)) {
    restore_bgv_lanes(context, *lanes);
  }
  update_voice_pans(context);
  update_bgv_lanes(context);
}

void finish_audio_frame(World& world, u32 step_ms) {
  if (AudioOutput* output = world.audio.output()) output->advance(step_ms);
  world.audio.update_audio_frame();
}

bool any_audio_pending(World& world) {
  const SoundContext context = sound_context(world);
  return std::ranges::any_of(context.state.category_sounds, [&](const auto& entry) {
    return entry.first.category == SoundCategory::Voice && context.is_sounding(entry.first);
  });
}

// The refusals all come before update_voice_history, so a message without a usable voice leaves
// the history and the sounds as they are.
void text_voice_play(World& world, u32 voice_value, bool loop) {
  const bool enabled = world.runtime.sound.voice_enabled;
  if (voice_value == 0 || voice_value == kEmptyString || !enabled) {
    return TOVA_TRACE("[trace-audio] text_voice skip value=0x{:08X} enabled={}", voice_value,
                      enabled);
  }
  const auto name = world.charged_strings().resolve_resource_name(voice_value);
  if (!name) return TOVA_TRACE("[trace-audio] text_voice unresolved value=0x{:08X}", voice_value);
  if (!names_a_voice(*name)) return TOVA_TRACE("[trace-audio] text_voice skip name={}", *name);

  const SoundContext context = sound_context(world);
  update_voice_history(context);
  const bool loaded = play_voice_mix(context, 0, *name, loop ? sound_flag::kLoop : 0);
  TOVA_TRACE("[trace-audio] text_voice name={} loaded={} looping={}", *name, loaded, loop);
}

void replay_voice(World& world, const std::string& name) {
  const SoundContext context = sound_context(world);
  // Unlike in text_voice_play, this runs even when voices are off or the name is no voice.
  update_voice_history(context);
  if (context.state.voice_enabled && names_a_voice(name)) play_voice_mix(context, 0, name, 0);
}

}  // namespace tova
