#include "audio/audio_backend.h"

#include "base/arithmetic.h"
#include "base/log.h"

namespace tova {
namespace {

// As the older engine did it, in 16-bit samples.
float amplify(float sample, float gain) {
  constexpr float kFullScale = 32768;
  const auto level = static_cast<float>(trunc_sat<i16>(sample * kFullScale));
  return static_cast<float>(saturate<i16>(trunc_or_min(level * gain))) / kFullScale;
}

// The older engine's music and movie slots report themselves settled before their first sound.
bool starts_settled(size_t group) {
  return group == sound_group::kMovie.value || group == sound_group::kBgm.value;
}

SoundSlot new_slot(size_t group) {
  SoundSlot slot;
  if (starts_settled(group)) slot.native_status = sound_status::kSettled;
  return slot;
}

// What each slot of a group reads as while the group's slots are not made.
const SoundSlot& unmade_slot(size_t group) {
  static const SoundSlot kSettledSlot = new_slot(sound_group::kBgm.value);
  static const SoundSlot kIdleSlot = new_slot(sound_group::kSe.value);
  return starts_settled(group) ? kSettledSlot : kIdleSlot;
}

}  // namespace

AudioBackend::AudioBackend() { group_volumes_.fill(kFullRaw); }

std::vector<SoundSlot>& AudioBackend::made_slots(size_t group) {
  std::vector<SoundSlot>& slots = slots_[group];
  if (slots.empty()) {
    slots.reserve(kAudioGroupSlotCounts[group]);
    while (slots.size() < kAudioGroupSlotCounts[group]) slots.push_back(new_slot(group));
  }
  return slots;
}

void AudioBackend::open_output(std::unique_ptr<AudioOutput> output) {
  output_.reset();
  const auto rate = output->open();
  if (!rate) {
    TOVA_WARN(kAudioLog, "audio backend initialization failed; audio disabled: {}", rate.error());
    return;
  }
  mixer_ = std::make_unique<Mixer>(*rate);
  output_ = std::move(output);
  output_->start(*mixer_);
}

Result<const SoundSlot*> AudioBackend::slot_ref(AudioHandle handle) const {
  if (handle.group.value >= kGroups) return fail("invalid audio group {}", handle.group);
  const size_t group = handle.group.value;
  if (handle.index >= kAudioGroupSlotCounts[group]) {
    return fail("audio handle {} points outside its group", handle);
  }
  const auto& slots = slots_[group];
  return slots.empty() ? &unmade_slot(group) : &slots[handle.index];
}

Result<SoundSlot*> AudioBackend::find_slot(AudioHandle handle) {
  TOVA_TRY(slot_ref(handle));
  return &at(handle);
}

Result<const SoundSlot*> AudioBackend::loaded_slot(AudioHandle handle) const {
  const SoundSlot* slot = TOVA_TRY(slot_ref(handle));
  if (!slot->source) return fail("audio handle {} has no loaded sound data", handle);
  return slot;
}

Result<SoundSlot*> AudioBackend::loaded_slot(AudioHandle handle) {
  TOVA_TRY(std::as_const(*this).loaded_slot(handle));
  return &at(handle);
}

std::optional<AudioHandle> AudioBackend::first_free_slot(QelSoundGroup group) const {
  if (group.value >= kGroups) return std::nullopt;
  const auto& slots = slots_[group.value];
  if (slots.empty()) return AudioHandle{group, 0};
  const auto found = std::ranges::find_if(slots, &SoundSlot::is_free);
  if (found == slots.end()) return std::nullopt;
  return AudioHandle{group, static_cast<size_t>(found - slots.begin())};
}

size_t AudioBackend::free_slot_count(QelSoundGroup group) const {
  if (group.value >= kGroups) return 0;
  const auto& slots = slots_[group.value];
  if (slots.empty()) return kAudioGroupSlotCounts[group.value];
  return static_cast<size_t>(std::ranges::count_if(slots, &SoundSlot::is_free));
}

Result<AudioHandle> AudioBackend::load_into_free_slot(QelSoundGroup group, std::string name,
                                                      SoundSource source) {
  const auto handle = first_free_slot(group);
  if (!handle) return fail("no free audio slot in group {}", group);
  TOVA_TRY(release_slot(*handle));
  SoundSlot& slot = at(*handle);
  slot.source = std::move(source);
  slot.name = std::move(name);
  slot.volume_group = group;
  return *handle;
}

Result<AudioHandle> AudioBackend::load_pcm_ex(QelSoundGroup group, float gain, std::string name,
                                              DecodedSound sound, HoldBudget& budget) {
  if (group != sound_group::kSe) return fail("QelSoundLoadEx requires group 4");
  if (gain > 0 && gain != 1) {
    GrowingSound louder(budget);
    TOVA_TRY(louder.reserve(sound.frame_count()));
    for (const StereoFrame frame : *sound.frames) {
      louder.frames().push_back({amplify(frame.left, gain), amplify(frame.right, gain)});
    }
    sound = std::move(louder).finish(sound.sample_rate);
  }
  const AudioHandle handle =
      TOVA_TRY(load_into_free_slot(group, std::move(name), std::move(sound)));
  at(handle).gain = gain;
  return handle;
}

Result<AudioHandle> AudioBackend::duplicate_into_free_slot(AudioHandle handle,
                                                           QelSoundGroup target) {
  const SoundSlot* original = TOVA_TRY(loaded_slot(handle));
  const AudioHandle copy = TOVA_TRY(load_into_free_slot(target, original->name, *original->source));
  SoundSlot& slot = at(copy);
  static_cast<SlotSettings&>(slot) = *original;
  slot.native_status = original->current_native_status();
  slot.is_duplicate = true;
  return copy;
}

std::optional<AudioHandle> AudioBackend::reserve_bgm_slot() {
  const auto handle = first_free_slot(sound_group::kBgm);
  if (handle) at(*handle).reserved = true;
  return handle;
}

void AudioBackend::set_bgm_reservation(AudioHandle handle, bool reserved) {
  if (handle.group != sound_group::kBgm) return;
  if (const auto slot = find_slot(handle)) (*slot)->reserved = reserved;
}

Result<> AudioBackend::release_slot(AudioHandle handle) {
  SoundSlot* slot = TOVA_TRY(find_slot(handle));
  const u64 generation = slot->generation;
  *slot = SoundSlot();
  slot->generation = generation + 1;
  return {};
}

void AudioBackend::release_group_slots(QelSoundGroup group) {
  for (size_t index = 0; release_slot({group, index}); ++index) {
  }
}

}  // namespace tova
