/*
 * Turns a speaker's place on a stage 1920 units wide into a pan for the voice. `bind_voice_pan`
 * matches a voice's name to a table entry, stores the pair under the slot and pans at once.
 * `update_voice_pans` then repeats the panning for each binding whose sound still holds its slot.
 */
#include "audio/voice_panning.h"

#include "base/arithmetic.h"
#include "base/ascii.h"

namespace tova {
namespace {

constexpr float kStageWidth = 1920;
constexpr i32 kColumns = 20;

void pan_to_speaker(const SoundContext& context, const VoiceAutopanBinding& binding) {
  const AutopanEntry& entry = binding.entry;
  // Mode 0 asks for the target's current place; other modes take the target as a column, so column
  // 5 lies at 5 * 96 = 480. Without a place the pan stays as it was.
  const std::optional<float> x =
      entry.mode == 0
          ? context.speaker_x(entry.target)
          : static_cast<float>(std::clamp(entry.target, 0, kColumns)) * (kStageWidth / kColumns);
  if (!x) return;
  const i32 pan = std::clamp(pan_for_position(*x, kStageWidth, context.state.autopan_limit),
                             -kFullRaw, kFullRaw);
  if (context.audio.slot_pan(binding.handle) != pan) {
    // A voice released since it was bound has nothing left to pan.
    std::ignore = context.audio.set_slot_pan(binding.handle, pan);
  }
}

}  // namespace

i32 pan_for_position(float x, float width, i32 limit) {
  const auto edge = static_cast<float>(limit);
  // With a limit of 100, x = 480 of 1920 gives 0.25 * 200 - 100 = -50.
  return trunc_sat(std::clamp(x, 0.0F, width) / width * (2 * edge) - edge);
}

void bind_voice_pan(const SoundContext& context, i32 slot, AudioHandle handle,
                    std::string_view name) {
  if (!context.state.autopan_enabled) return;
  for (const auto& [number, entry] : context.state.autopan_table) {
    // An empty name would match every voice. The first match in table order wins, however short.
    if (entry.name.empty() || !starts_with_ignoring_case(name, entry.name)) continue;
    pan_to_speaker(context, context.state.voice_autopan_bindings[slot] = {handle, entry});
    return;
  }
}

void update_voice_pans(const SoundContext& context) {
  if (!context.state.autopan_enabled) return;
  auto& bindings = context.state.voice_autopan_bindings;
  // A slot that now holds another sound, or none, loses its binding first, so no stale handle is
  // panned.
  std::erase_if(bindings, [&](const auto& bound) {
    return context.sound_of({SoundCategory::Voice, bound.first}) != bound.second.handle;
  });
  for (const auto& [slot, binding] : bindings) pan_to_speaker(context, binding);
}

}  // namespace tova
