#include "audio/sound_levels.h"

#include "base/log.h"
#include "base/lookup.h"

namespace tova {
namespace {

bool is_enabled(const SoundState& state, i32 selector) {
  return value_in(state.se_enabled, selector).value_or(true);
}

// Only a group number beyond the back end's can fail, and these are all its own.
void set_known_group_volume(AudioBackend& audio, QelSoundGroup group, i32 raw) {
  std::ignore = audio.set_group_volume(group, raw);
}

}  // namespace

void apply_master_volume(const SoundState& state, AudioBackend& audio) {
  audio.set_primary_volume(percent_to_raw(state.master_volume_percent, state.master_muted));
}

void apply_bgm_volume(const SoundState& state, AudioBackend& audio) {
  set_known_group_volume(audio, sound_group::kBgm,
                         percent_to_raw(state.bgm_volume_percent, state.bgm_muted));
}

void apply_voice_volume(const SoundState& state, AudioBackend& audio) {
  set_known_group_volume(audio, sound_group::kVoice,
                         percent_to_raw(state.voice_volume_percent, state.voice_muted));
}

void apply_bgv_volume(const SoundState& state, AudioBackend& audio) {
  set_known_group_volume(audio, sound_group::kBgv,
                         percent_to_raw(state.bgv_volume_percent, state.bgv_muted));
}

// Both maps are in the order of their selectors, so one pass over each does, however many a script
// has made.
i32 loudest_se_raw(const SoundState& state) {
  i32 raw = 0;
  auto enabled = state.se_enabled.begin();
  for (const auto& [selector, percent] : state.se_volume_percents) {
    while (enabled != state.se_enabled.end() && enabled->first < selector) ++enabled;
    const bool muted =
        enabled != state.se_enabled.end() && enabled->first == selector && !enabled->second;
    raw = std::max(raw, percent_to_raw(percent, muted));
  }
  return raw;
}

void apply_group_volumes(const SoundState& state, AudioBackend& audio) {
  for (i32 selector = 0; selector < std::ssize(kSelectorGroups); ++selector) {
    const i32 percent = value_in(state.se_volume_percents, selector).value_or(100);
    set_known_group_volume(audio, kSelectorGroups[selector],
                           percent_to_raw(percent, !is_enabled(state, selector)));
  }
}

void apply_persisted_audio_levels(const SoundState& state, AudioBackend& audio,
                                  bool newer_dialect) {
  TOVA_TRACE(
      "[trace-audio] apply persisted levels: master={}%(muted={}) bgm={}%(muted={}) "
      "voice={}%(muted={}) se_slots={}",
      state.master_volume_percent, state.master_muted, state.bgm_volume_percent, state.bgm_muted,
      state.voice_volume_percent, state.voice_muted, state.se_volume_percents.size());
  apply_master_volume(state, audio);
  apply_bgm_volume(state, audio);
  apply_voice_volume(state, audio);
  apply_group_volumes(state, audio);
  // Last, or the effects would come back at another volume than the player left them at.
  if (!newer_dialect && !state.se_volume_percents.empty()) {
    set_known_group_volume(audio, sound_group::kSe, loudest_se_raw(state));
  }
}

}  // namespace tova
