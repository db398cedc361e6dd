// The one object through which every sound plays: seven groups of slots, their volumes, the sound
// clock and the mixer. Main thread only. Until an output is open it is disabled: slots load and
// keep their settings, and playing succeeds without a sound.
#pragma once

#include "audio/audio_output.h"
#include "audio/sound_slot.h"

namespace tova {

inline constexpr std::string_view kAudioLog = "qel_vm::audio";

// Where music starts and loops, in PCM bytes.
struct NativeRange {
  bool enabled = false;
  i32 initial_offset = 0;
  i32 loop_start = 0;
  i32 loop_end = 0;  // 0 is the end of the sound
};

// The `query_native_sound` field that tells whether a slot is loaded or reserved.
inline constexpr i32 kSelectorInUse = 18;

// A raw volume as decibels; 0 and whatever is out of range are silence.
float raw_to_db(i32 raw);

class AudioBackend {
 public:
  AudioBackend();

  // A failure is a warning, and leaves the back end disabled.
  void open_output(std::unique_ptr<AudioOutput> output);
  bool enabled() const { return output_ != nullptr; }
  AudioOutput* output() const { return output_.get(); }

  void set_sound_clock(u32 ms) { *clock_ = ms; }

  // Filling and emptying slots (audio_backend.cpp).
  Result<AudioHandle> load_into_free_slot(QelSoundGroup group, std::string name,
                                          SoundSource source);
  // The amplified copy of the sound is held against the budget.
  Result<AudioHandle> load_pcm_ex(QelSoundGroup group, float gain, std::string name,
                                  DecodedSound sound, HoldBudget& budget);
  Result<AudioHandle> duplicate_into_free_slot(AudioHandle handle, QelSoundGroup target);
  std::optional<AudioHandle> reserve_bgm_slot();
  void set_bgm_reservation(AudioHandle handle, bool reserved);
  size_t free_slot_count(QelSoundGroup group) const;
  Result<> release_slot(AudioHandle handle);
  void release_group_slots(QelSoundGroup group);
  Result<const SoundSlot*> slot_ref(AudioHandle handle) const;

  // Volume, pan and frequency (slot_levels.cpp).
  i32 primary_volume() const { return primary_raw_; }
  i32 group_volume(QelSoundGroup group) const;
  void set_primary_volume(i32 raw);
  Result<> set_group_volume(QelSoundGroup group, i32 raw);
  Result<> set_channel_volume(AudioHandle handle, i32 raw);
  Result<> set_slot_pan(AudioHandle handle, i32 pan);
  Result<> set_slot_frequency(AudioHandle handle, i32 frequency);
  Result<i32> effective_slot_volume(AudioHandle handle) const;
  Result<i32> get_slot_channel_volume(AudioHandle handle) const;
  Result<i32> slot_pan(AudioHandle handle) const;
  Result<i32> get_slot_frequency(AudioHandle handle) const;

  // Playing (slot_playback.cpp).
  Result<> play_handle(AudioHandle handle, bool loop, u32 fade_in_ms);
  Result<> play_slot(AudioHandle handle, bool loop);
  Result<> stop_slot(AudioHandle handle);
  Result<> stop_slot_faded(AudioHandle handle, u32 fade_ms);
  // Whether anything changed.
  Result<bool> set_slot_paused(AudioHandle handle, bool pause, u32 fade_ms);
  Result<bool> slot_playback_state(AudioHandle handle) const;
  // Retires the sounds that have ended.
  void update_audio_frame();
  // Stops and empties the slots, and the queue.
  void drain_audio_stop_queue(std::vector<AudioHandle>& queue);
  // Plays outside the slots. The caller ends the sound through the handle's `stop_now`.
  Result<SoundHandle> play_movie_audio(DecodedSound sound, double start_seconds, float volume_db);

  // Loops, and the older engine's view of a slot (slot_ranges.cpp).
  Result<LoopFrames> get_slot_loop_frames(AudioHandle handle) const;
  Result<> set_slot_loop_frames(AudioHandle handle, LoopFrames frames);
  Result<> set_slot_loop_bytes(AudioHandle handle, i32 start, i32 end);
  Result<> apply_native_range(AudioHandle handle, NativeRange range);
  Result<> set_slot_pcm_metadata(AudioHandle handle, const SourceFormat& format);
  Result<i32> query_native_sound(AudioHandle handle, i32 selector) const;

 private:
  static constexpr size_t kGroups = kAudioGroupSlotCounts.size();

  Result<SoundSlot*> find_slot(AudioHandle handle);
  Result<const SoundSlot*> loaded_slot(AudioHandle handle) const;
  Result<SoundSlot*> loaded_slot(AudioHandle handle);
  std::optional<AudioHandle> first_free_slot(QelSoundGroup group) const;
  // A handle that was checked: its group's slots are made if they were not yet.
  SoundSlot& at(AudioHandle handle) { return made_slots(handle.group.value)[handle.index]; }
  std::vector<SoundSlot>& made_slots(size_t group);

  i32 effective_volume(const SoundSlot& slot) const;
  void set_levels(const SoundSlot& slot, SoundLink& link) const;
  void apply_slot_volume(AudioHandle handle);
  void apply_group_volume(QelSoundGroup group);

  std::shared_ptr<SoundClock> clock_ = std::make_shared<SoundClock>(0);
  // A group's slots are made when one of them first changes, so that a start which plays no sound
  // writes none of their 25 KiB; until then the group is empty here.
  std::array<std::vector<SoundSlot>, kGroups> slots_;
  std::array<i32, kGroups> group_volumes_;
  i32 primary_raw_ = kFullRaw;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<AudioOutput> output_;  // after the mixer, so that it closes first
};

}  // namespace tova
