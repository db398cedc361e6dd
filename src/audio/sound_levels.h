// Hands the percents and mutes that the script has set to the back end.
#pragma once

#include <algorithm>

#include "audio/audio_backend.h"
#include "audio/sound_state.h"

namespace tova {

constexpr i32 clamp_percent(i32 percent) { return std::clamp(percent, 0, 100); }
constexpr i32 percent_to_raw(i32 percent, bool muted = false) {
  return muted ? 0 : clamp_percent(percent) * 100;
}

// The native group behind each selector of the sound-effect calls.
inline constexpr std::array kSelectorGroups = {sound_group::kButton, sound_group::kSe,
                                               sound_group::kSpare};

void apply_master_volume(const SoundState& state, AudioBackend& audio);
void apply_bgm_volume(const SoundState& state, AudioBackend& audio);
void apply_voice_volume(const SoundState& state, AudioBackend& audio);
void apply_bgv_volume(const SoundState& state, AudioBackend& audio);

// In the standard dialect all effects share a group, which follows the loudest enabled selector.
i32 loudest_se_raw(const SoundState& state);
// In the newer one each selector has a group of its own.
void apply_group_volumes(const SoundState& state, AudioBackend& audio);

// At the start, for the levels that were read from the settings file.
void apply_persisted_audio_levels(const SoundState& state, AudioBackend& audio, bool newer_dialect);

}  // namespace tova
