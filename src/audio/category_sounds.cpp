/*
 * Ties a script's slot, a `SoundKey`, to a back-end slot. Loading ends the old sound, resolves and
 * decodes the new file, sets its levels, starts it if asked and records its handle with the slot's
 * generation. Later lookups go through `sound_of`, which compares that generation with the slot's
 * present one, so an entry that has outlived its sound reads as no sound and cannot touch a
 * newcomer in the same slot.
 */
#include "audio/category_sounds.h"

#include "audio/sound_files.h"
#include "audio/sound_levels.h"
#include "audio/voice_panning.h"
#include "base/log.h"
#include "base/lookup.h"

namespace tova {
namespace {

u16 number_of(SoundCategory category) { return static_cast<u16>(category); }

// Returns an empty optional so that a failing step can log and give up in one `return`. A failed
// start uses only the warning.
std::nullopt_t warn_of(std::string_view step, SoundKey key, const Asset& file, const Error& error) {
  TOVA_WARN(log::kRuntime, "[trace-audio] {} category={} slot={} asset={} failed: {}", step,
            number_of(key.category), key.slot, file.name, error);
  return std::nullopt;
}

// A channel's volume ends at 100 percent; what is registered beyond goes into the samples.
float registered_gain(const SoundState& state, const SoundLoad& load) {
  const auto [category, slot] = load.key;
  if (category != SoundCategory::Se || load.group != sound_group::kSe || slot < 0 ||
      slot >= kSeChannels) {
    return 1;
  }
  // An enabled channel registered at 150 gives 1.5, one at 80 gives 0.8. The range check above
  // must come first, as the slot is an index here.
  const RegisteredChannel& channel = state.registered_channels[slot];
  return channel.enabled ? static_cast<float>(channel.volume) / 100 : 1;
}

std::optional<AudioHandle> store_sound(const SoundContext& context, const SoundLoad& load,
                                       const Asset& file) {
  const auto sound = decode_sound_file(context.resolver, context.budget, file);
  if (!sound) return warn_of("decode", load.key, file, sound.error());
  // Unlike a failed decode, a failed probe does not end the load; the sound merely goes without
  // its metadata.
  const auto format = probe_source_format(file.bytes, *sound);
  if (!format) {
    TOVA_WARN(log::kRuntime, "[trace-audio] source PCM metadata unavailable for {}: {}", file.name,
              format.error());
  }

  AudioBackend& audio = context.audio;
  const float gain = registered_gain(context.state, load);
  // Only a gain above 1 changes the samples. For 0.8 the sound is loaded as it is, since the
  // channel volume can express that.
  const auto handle = gain > 1
                          ? audio.load_pcm_ex(load.group, gain, file.name, *sound, context.budget)
                          : audio.load_into_free_slot(load.group, file.name, *sound);
  if (!handle) return warn_of("load", load.key, file, handle.error());
  // The slot has just been filled, so it takes the metadata.
  if (format) std::ignore = audio.set_slot_pcm_metadata(*handle, *format);
  return *handle;
}

}  // namespace

// The slot lookup is dereferenced without a test because `record` only ever stores handles that
// the back end has accepted.
std::optional<AudioHandle> SoundContext::sound_of(SoundKey key) const {
  const SoundEntry* entry = find_in(state.category_sounds, key);
  if (!entry || (*audio.slot_ref(entry->handle))->generation != entry->generation) {
    return std::nullopt;
  }
  return entry->handle;
}

bool SoundContext::is_sounding(SoundKey key) const {
  const auto handle = sound_of(key);
  return handle && any_sounding(std::span(&*handle, 1));
}

// Call this after the slot has been filled: the generation read here is the one that marks the
// sound as this key's. A handle that the back end rejects leaves any earlier entry as it was.
void SoundContext::record(SoundKey key, AudioHandle handle) const {
  if (const auto slot = audio.slot_ref(handle)) {
    state.category_sounds[key] = {handle, (*slot)->generation};
  }
}

// The entry stays in the table, so `slot_or_first_unused` goes on treating the slot as taken.
void SoundContext::release(SoundKey key) const {
  // `sound_of` gives only a slot that still holds the sound, which cannot fail to be released.
  if (const auto handle = sound_of(key)) std::ignore = audio.release_slot(*handle);
}

void SoundContext::remove(SoundKey key) const {
  release(key);
  state.category_sounds.erase(key);
}

// The result is a list of its own, so a caller may release the sounds while going through it.
std::vector<AudioHandle> SoundContext::sounds_in(SoundCategory category,
                                                 const std::function<bool(i32 slot)>& takes) const {
  std::vector<AudioHandle> sounds;
  for (const auto& [key, entry] : state.category_sounds) {
    if (key.category != category || !takes(key.slot)) continue;
    if (const auto sound = sound_of(key)) sounds.push_back(*sound);
  }
  return sounds;
}

bool SoundContext::any_sounding(std::span<const AudioHandle> sounds) const {
  // A slot whose state cannot be read counts as silent.
  return std::ranges::any_of(
      sounds, [&](AudioHandle sound) { return audio.slot_playback_state(sound).value_or(false); });
}

i32 SoundContext::slot_or_first_unused(SoundKey key, i32 count) const {
  if (key.slot != kAnySlot) return key.slot;
  for (i32 slot = 0; slot < count; ++slot) {
    // The test is for an entry, not for a live sound. With entries for 0 and 2 and a count of 4
    // the answer is 1; with all four present it is 0, even if some have ended.
    if (!state.category_sounds.contains({key.category, slot})) return slot;
  }
  return 0;
}

// The key is used as it stands: `kAnySlot` has to be turned into a real slot beforehand, for
// instance by `slot_or_first_unused`. An empty result means that nothing was loaded; a sound that
// loaded but would not start is still returned.
std::optional<AudioHandle> load_and_play_category(const SoundContext& context,
                                                  const SoundLoad& load) {
  SoundState& state = context.state;
  AudioBackend& audio = context.audio;
  const auto [category, slot] = load.key;
  // Released before the load, so the old sound's back-end slot is free for the new one. The pan
  // binding or track record that belonged to it goes too, and a failed load leaves none behind.
  context.release(load.key);
  if (category == SoundCategory::Voice) state.voice_autopan_bindings.erase(slot);
  if (category == SoundCategory::Bgm) state.bgm_tracks.erase(slot);

  std::span<const std::string_view> extensions = kAudioExtensions;
  if (category == SoundCategory::Bgv) extensions = kBgvExtensions;
  const auto file = context.resolver.resolve_asset_name(load.name, extensions);
  if (!file) {
    TOVA_WARN(log::kRuntime, "[trace-audio] open category={} slot={} name={} failed: {}",
              number_of(category), slot, load.name, file.error());
    return std::nullopt;
  }
  const auto handle = store_sound(context, load, *file);
  if (!handle) return std::nullopt;

  // The slot has just been filled: neither setting can fail on it.
  if (load.loop_range) std::ignore = audio.set_slot_loop_frames(*handle, *load.loop_range);
  const i32 channel_raw = percent_to_raw(load.volume_percent);
  // The volume, and for voices the pan binding, are set before the start so that the first block
  // is already rendered with them.
  std::ignore = audio.set_channel_volume(*handle, channel_raw);
  if (category == SoundCategory::Voice && !(load.flags & sound_flag::kNoAutopan)) {
    bind_voice_pan(context, slot, *handle, load.name);
  }
  const bool loop = load.flags & sound_flag::kLoop;
  if (load.play) {
    // A failure here is only reported. The sound remains loaded, is recorded below and can be
    // started later through its handle.
    if (const auto played = audio.play_slot(*handle, loop); !played) {
      warn_of("play", load.key, *file, played.error());
    }
  }

  context.record(load.key, *handle);
  if (category == SoundCategory::Bgm) {
    // Keeps what was asked for, not what came of it: `load.play` is stored even if the start
    // failed.
    state.bgm_tracks[slot] = {load.loop_range, std::string(load.name), load.flags, loop, load.play};
  }
  TOVA_TRACE(
      "[trace-audio] category={} slot={} asset={} group={} channel_raw={} effective_raw={} play={} "
      "flags=0x{:08X}",
      number_of(category), slot, file->name, load.group, channel_raw,
      audio.effective_slot_volume(*handle).value_or(0), load.play, load.flags);
  return handle;
}

void stop_audio_category(const SoundContext& context, SoundKey key, QelSoundGroup group) {
  TOVA_TRACE("[trace-audio] stop category={} slot={}", number_of(key.category), key.slot);
  // A single slot is looked up by its key, and the group plays no part.
  if (key.slot != kAnySlot) return context.release(key);
  // Both steps are needed, because a load chooses its category and group separately. This loop
  // reaches the category's sounds in whatever group they lie; the call after it clears what
  // remains in the given group, whoever loaded it.
  for (const AudioHandle sound : context.sounds_in(key.category, [](i32) { return true; })) {
    std::ignore = context.audio.release_slot(sound);  // live slots, as `sounds_in` gives only those
  }
  context.audio.release_group_slots(group);
}

}  // namespace tova
