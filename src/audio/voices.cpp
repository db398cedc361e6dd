/*
 * Loads the voices of a line and then starts them together. `play_voice_mix` looks for a voice
 * list first; if one can be read, `load_members` clears the voice slots and fills them from slot
 * 0, otherwise the name is loaded as a single voice into the slot asked for. Each voice gets the
 * volume that belongs to its own name.
 */
#include "audio/voices.h"

#include "audio/voice_volumes.h"
#include "base/ascii.h"
#include "base/log.h"
#include "codec/sound/voice_list.h"

namespace tova {
namespace {

std::optional<AudioHandle> load_voice(const SoundContext& context, i32 slot, std::string_view name,
                                      u32 flags) {
  return load_and_play_category(context, {{SoundCategory::Voice, slot},
                                          sound_group::kVoice,
                                          name,
                                          flags,
                                          voice_volume(context, name, flags)});
}

std::vector<AudioHandle> load_members(const SoundContext& context, const Asset& list, u32 flags) {
  // Parsed before anything is released, so an invalid list leaves the current voices in place.
  const auto names = parse_mix_list(list.bytes);
  if (!names) {
    TOVA_WARN(log::kRuntime, "[trace-audio] invalid voice MIX {}", list.name);
    return {};
  }
  update_voice_history(context);
  std::vector<AudioHandle> members;
  // Names beyond the last slot are ignored. A member that fails to load leaves its slot empty, and
  // the others keep theirs.
  for (i32 slot = 0; slot < kVoiceSlots && slot < std::ssize(*names); ++slot) {
    if (const auto voice = load_voice(context, slot, (*names)[slot], flags)) {
      members.push_back(*voice);
    }
  }
  return members;
}

}  // namespace

bool play_voice_mix(const SoundContext& context, i32 slot, std::string_view name, u32 flags,
                    u32 fade_ms) {
  const auto list = context.resolver.read_asset(
      std::string(name) + (ends_with_ignoring_case(name, ".mix") ? "" : ".mix"));
  std::vector<AudioHandle> voices;
  // A list that was read but is invalid gives no voices; the name is not tried as a single file
  // then.
  if (list) {
    voices = load_members(context, *list, flags);
  } else if (const auto voice = load_voice(context, slot, name, flags)) {
    voices = {*voice};
  }

  // Only now that all are decoded, so that they start together.
  for (const AudioHandle voice : voices) {
    const auto played = context.audio.play_handle(voice, flags & sound_flag::kLoop,
                                                  flags & sound_flag::kFadeIn ? fade_ms : 0);
    if (played) continue;
    TOVA_WARN(log::kRuntime, "[trace-audio] {} play failed: {}", list ? "MIX member" : "voice",
              played.error());
  }
  // A voice that loaded but failed to start still counts.
  return !voices.empty();
}

void update_voice_history(const SoundContext& context) {
  for (i32 slot = 0; slot < kVoiceSlots; ++slot) {
    context.remove({SoundCategory::Voice, slot});
    // The binding goes with the sound, so that nothing is left to pan.
    context.state.voice_autopan_bindings.erase(slot);
  }
}

std::vector<AudioHandle> collect_voice_slots(const SoundContext& context, i32 slot) {
  return context.sounds_in(SoundCategory::Voice, [slot](i32 held) {
    // A slot named outright is matched as it is, even outside 0 to 7.
    return slot == kAnySlot ? held >= 0 && held < kVoiceSlots : held == slot;
  });
}

}  // namespace tova
