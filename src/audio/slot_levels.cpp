// Levels are raw volumes, 0 to 10000, of the slot, its group and the whole. They become decibels
// only on their way to the mixer.
#include <cmath>

#include "audio/audio_backend.h"
#include "base/arithmetic.h"
#include "base/log.h"

namespace tova {
namespace {

// Bounds for an explicit frequency; 0 lies outside them and stands for the source's own rate.
constexpr i32 kLowestFrequency = 100;
constexpr i32 kHighestFrequency = 200000;

// A pan attenuates the far side, in hundredths of a decibel, and leaves the near side alone. The
// mixer pans at constant power, so it takes a panning and a correction of the volume.
float far_side_power(i32 pan) { return std::pow(10.0F, static_cast<float>(std::abs(pan)) / -1000); }

// At a pan of 2000 the far side keeps 0.01 of its power, so the panning is 0.99 / 1.01, about
// 0.98. The sign of the pan chooses the side.
float pan_to_panning(i32 pan) {
  const float power = far_side_power(pan);
  return std::copysign((1 - power) / (1 + power), static_cast<float>(pan));
}

// Undoes the boost that the mixer's panning gives the near side. At a pan of 2000 this is about
// -2.97 dB, which brings the near side back to 1 and the far side to 0.1, or -20 dB. At 0 it is 0.
float pan_volume_db(i32 pan) { return 10 * std::log10((far_side_power(pan) + 1) * 0.5F); }

}  // namespace

float raw_to_db(i32 raw) {
  // Zero has no logarithm, and anything outside 1 to full is treated as silence, including values
  // above full.
  if (raw < 1 || raw > kFullRaw) return kSilenceDb;
  // Cut, not rounded, to hundredths of a decibel: half of full gives -602.06 and so -6.02 dB.
  return static_cast<float>(std::trunc(std::log10(raw / double{kFullRaw}) * 2000) / 100);
}

i32 AudioBackend::group_volume(QelSoundGroup group) const {
  // An unknown group does not attenuate.
  return group.value < kGroups ? group_volumes_[group.value] : kFullRaw;
}

i32 AudioBackend::effective_volume(const SoundSlot& slot) const {
  // A slot at 5000 in a group at 8000 gives 4000, and a primary volume of 5000 makes that 2000.
  // The division by full comes last and in 64 bits, so the product keeps its precision.
  const i64 in_group = trunc_sat(static_cast<float>(slot.channel_raw) / kFullRaw *
                                 static_cast<float>(group_volume(slot.volume_group)));
  return saturate<i32>(in_group * primary_raw_ / kFullRaw);
}

void AudioBackend::set_levels(const SoundSlot& slot, SoundLink& link) const {
  // The pan correction is never positive, so a level at `kSilenceDb` stays at or below it and the
  // mixer still renders zero.
  link.volume_db = raw_to_db(effective_volume(slot)) + pan_volume_db(slot.pan);
  link.panning = pan_to_panning(slot.pan);
}

void AudioBackend::apply_slot_volume(AudioHandle handle) {
  const SoundSlot& slot = at(handle);
  const i32 raw = effective_volume(slot);
  // Channel volumes are stored as given, so the product can leave the range; a playing sound then
  // keeps the level it had.
  if (!slot.source || raw < 0 || raw > kFullRaw) return;
  TOVA_DEBUG(kAudioLog, "[trace-audio] apply_slot_volume handle={} effective_raw={} db={:.2f}",
             handle, raw, raw_to_db(raw) + pan_volume_db(slot.pan));
  if (slot.playing) set_levels(slot, *slot.playing->link);
}

// Indexes the slots without a check, so the group must be below `kGroups`, as both callers ensure.
void AudioBackend::apply_group_volume(QelSoundGroup group) {
  for (size_t index = 0; index < slots_[group.value].size(); ++index) {
    apply_slot_volume({group, index});
  }
}

void AudioBackend::set_primary_volume(i32 raw) {
  primary_raw_ = raw;
  TOVA_DEBUG(kAudioLog, "[trace-audio] set_primary_volume raw={}", raw);
  // The primary volume is a factor of each slot's level, so the sounds in all groups have to be
  // given theirs again.
  for (u8 group = 0; group < kGroups; ++group) apply_group_volume({group});
}

Result<> AudioBackend::set_group_volume(QelSoundGroup group, i32 raw) {
  if (group.value >= kGroups) return fail("invalid native sound group");
  // The clamped value is both stored and logged: 12000 becomes 10000.
  raw = group_volumes_[group.value] = std::clamp(raw, 0, kFullRaw);
  TOVA_DEBUG(kAudioLog, "[trace-audio] set_group_volume group={} raw={}", group, raw);
  apply_group_volume(group);
  return {};
}

Result<> AudioBackend::set_channel_volume(AudioHandle handle, i32 raw) {
  TOVA_TRY(loaded_slot(handle))->channel_raw = raw;
  TOVA_DEBUG(kAudioLog, "[trace-audio] set_channel_volume handle={} raw={}", handle, raw);
  apply_slot_volume(handle);
  return {};
}

Result<> AudioBackend::set_slot_pan(AudioHandle handle, i32 pan) {
  // The limit of 10000 either way is 100 dB on the far side.
  TOVA_TRY(loaded_slot(handle))->pan = std::clamp(pan, -kFullRaw, kFullRaw);
  apply_slot_volume(handle);
  return {};
}

Result<> AudioBackend::set_slot_frequency(AudioHandle handle, i32 frequency) {
  SoundSlot* slot = TOVA_TRY(loaded_slot(handle));
  if (frequency != 0 && (frequency < kLowestFrequency || frequency > kHighestFrequency)) {
    return fail("invalid sound frequency");
  }
  // Stored even when nothing plays; a playing sound gets the new rate through its link from the
  // next block.
  slot->frequency = frequency;
  if (slot->playing) slot->playing->link->playback_rate = slot->playback_rate();
  return {};
}

Result<i32> AudioBackend::effective_slot_volume(AudioHandle handle) const {
  return effective_volume(*TOVA_TRY(slot_ref(handle)));
}

Result<i32> AudioBackend::get_slot_channel_volume(AudioHandle handle) const {
  return TOVA_TRY(loaded_slot(handle))->channel_raw;
}

Result<i32> AudioBackend::slot_pan(AudioHandle handle) const {
  return TOVA_TRY(loaded_slot(handle))->pan;
}

Result<i32> AudioBackend::get_slot_frequency(AudioHandle handle) const {
  const SoundSlot* slot = TOVA_TRY(loaded_slot(handle));
  // Answers with the source's rate when none was set, so a caller never sees the 0 that is stored.
  return slot->frequency != 0 ? slot->frequency : saturate<i32>(slot->sample_rate());
}

}  // namespace tova
