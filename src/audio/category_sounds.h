// The one road from a script's file name to a sound in a back-end slot, and the way back from the
// script's slot to that sound. A failure is a warning: the game goes on without the sound.
#pragma once

#include <functional>

#include "assets/asset_resolver.h"
#include "assets/ini_document.h"
#include "audio/audio_backend.h"
#include "audio/sound_state.h"

namespace tova {

struct SoundContext {
  // The sound that the slot holds now.
  std::optional<AudioHandle> sound_of(SoundKey key) const;
  bool is_sounding(SoundKey key) const;
  void record(SoundKey key, AudioHandle handle) const;
  // Ends and unloads the slot's sound. `remove` makes the slot count as unused too.
  void release(SoundKey key) const;
  void remove(SoundKey key) const;

  // The sounds that the slots of a category hold now, of the slots that `takes` picks, in order.
  std::vector<AudioHandle> sounds_in(SoundCategory category,
                                     const std::function<bool(i32 slot)>& takes) const;
  // Whether any of them is heard.
  bool any_sounding(std::span<const AudioHandle> sounds) const;
  // `kAnySlot` stands for the lowest of the first `count` slots that has not, or else for slot 0.
  i32 slot_or_first_unused(SoundKey key, i32 count) const;

  SoundState& state;
  AudioBackend& audio;
  const AssetResolver& resolver;
  HoldBudget& budget;  // what decoded sounds are held against
  const IniDocument& system_ini;
  u32 now_ms;
  // The horizontal centre of the sprite in a sprite slot.
  std::function<std::optional<float>(i32 slot)> speaker_x;
};

struct SoundLoad {
  SoundKey key;
  QelSoundGroup group;
  std::string_view name;
  u32 flags = 0;
  i32 volume_percent = 100;
  bool play = false;
  std::optional<LoopFrames> loop_range;
};

// Replaces the slot's sound, which is gone even when the new one fails to load.
std::optional<AudioHandle> load_and_play_category(const SoundContext& context,
                                                  const SoundLoad& load);

// `kAnySlot` stops the whole category, and all else in the group.
void stop_audio_category(const SoundContext& context, SoundKey key, QelSoundGroup group);

}  // namespace tova
