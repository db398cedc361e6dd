// Sound in a script's own terms: which of its slots hold what, and the levels that it has set.
// The sounds themselves are in the back end.
#pragma once

#include <map>

#include "audio/sound_slot.h"

namespace tova {

enum class SoundCategory : u16 { Bgm = 4, Se = 5, Voice = 13, Bgv = 0x800D };

// A script's slot in one category.
struct SoundKey {
  auto operator<=>(const SoundKey&) const = default;

  SoundCategory category;
  i32 slot;
};

// It names no sound any more once the back-end slot has been emptied, whatever fills it later.
struct SoundEntry {
  AudioHandle handle;
  u64 generation = 0;
};

// Bits of the flags word of the play calls.
namespace sound_flag {
inline constexpr u32 kLoop = 0x01;
inline constexpr u32 kWait = 0x02;  // registered channels
inline constexpr u32 kFadeIn = 0x04;
inline constexpr u32 kEvenWhenSkipping = 0x08;  // registered channels
inline constexpr u32 kNativeRange = 0x10;       // music
inline constexpr u32 kPendingPan = 0x20;        // registered channels
inline constexpr u32 kFullVolume = 0x40;        // voices
inline constexpr u32 kNoAutopan = 0x80;         // voices
inline constexpr u32 kPreloaded = 0x20000000;
}  // namespace sound_flag

inline constexpr i32 kAnySlot = -1;
inline constexpr i32 kVoiceSlots = 8;
inline constexpr i32 kBgvLanes = 8;
inline constexpr i32 kSeChannels = 16;

struct BgmTrack {
  bool operator==(const BgmTrack&) const = default;

  std::optional<LoopFrames> loop_range;
  std::string name;  // as the script gave it
  u32 flags = 0;
  bool loop = false;
  bool play = false;
};

struct BgvLane {
  std::string name;  // empty while the lane is free
  bool stop_pending = false;
  u32 stop_deadline = 0;
  bool loop = false;
  bool paused = false;
};

// A lane as a save holds it.
struct SavedBgvLane {
  bool operator==(const SavedBgvLane&) const = default;

  i32 lane = 0;
  std::string name;
  bool stop_pending = false;
  u32 remaining_ms = 0;  // of the fading stop
  bool loop = false;
  bool paused = false;
};

// Pans the voices whose names begin with `name`.
struct AutopanEntry {
  std::string name;
  i32 target = 0;
  u32 mode = 0;  // 0: the target is a sprite slot to follow; else a twentieth of the screen
};

struct VoiceAutopanBinding {
  AudioHandle handle;
  AutopanEntry entry;
};

struct VoiceInfo {
  std::string name;  // a prefix of voice names
  i32 volume = 0;
  u32 enabled = 0;
};

enum class VoiceInfoMode : u8 { Off, On, NotConfigured };

// What `text_uninit` resets.
struct VoiceSettings {
  i32 voice_volume_percent = 50;
  bool voice_enabled = true;
  bool voice_muted = false;
  i32 bgv_volume_percent = 50;
  bool bgv_muted = false;

  bool autopan_enabled = false;
  i32 autopan_limit = 0;  // the pan at the screen's edges
  std::map<i32, AutopanEntry> autopan_table;
  std::map<i32, VoiceAutopanBinding> voice_autopan_bindings;

  std::map<i32, VoiceInfo> voice_info_registry;
  VoiceInfoMode voice_info_mode = VoiceInfoMode::NotConfigured;
};

struct RegisteredChannel {
  u32 flags = 0;  // of its last play
  bool enabled = false;
  i32 volume = 0;
  bool frequency_set = false;
  i32 frequency = 0;
};

struct RegisteredPrefix {
  std::string name;
  i32 enabled = 0;  // only the script reads it
  i32 volume = 0;
  bool set = false;
};

struct SoundState : VoiceSettings {
  void reset_voice_settings() { static_cast<VoiceSettings&>(*this) = {}; }

  // An entry outlives its sound: a slot that was used once counts as taken.
  std::map<SoundKey, SoundEntry> category_sounds;

  i32 master_volume_percent = 100;
  bool master_muted = false;

  std::map<i32, BgmTrack> bgm_tracks;
  i32 bgm_volume_percent = 100;
  bool bgm_muted = false;
  i32 bgm_auto_volume_percent = 100;
  bool bgm_auto_volume_muted = false;

  std::map<i32, i32> se_volume_percents;  // by selector
  std::map<i32, bool> se_enabled;         // a selector that is not here is enabled
  std::array<RegisteredChannel, kSeChannels> registered_channels;
  std::array<RegisteredPrefix, 4> sound_prefixes;
  i32 pending_pan = 0;

  // Each unit's prefix in lower case, or nothing for a row that matches no voice. Read at need.
  std::optional<std::vector<std::optional<std::string>>> sound_unit_list;
  std::map<i32, bool> unit_enabled;
  std::map<i32, i32> unit_volumes;

  std::array<BgvLane, kBgvLanes> bgv_lanes;

  // A load sets these and `bgm_tracks`; the next slice ends every sound and starts those instead.
  bool audio_restore_pending = false;
  std::optional<std::vector<SavedBgvLane>> restored_bgv_lanes;
};

}  // namespace tova
