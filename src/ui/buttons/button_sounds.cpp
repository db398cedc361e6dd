/*
 * Loads the hover and click sounds of each group, plays them, and holds a click back while its
 * sound is heard. A click enters `hit_targets` through `start_button_click`, and `take_hit_target`
 * is asked again and again until it hands the index over. Sounds no longer wanted pass through
 * `released_button_sounds`, which is drained to free them.
 */
#include "ui/buttons/button_sounds.h"

#include "audio/sound_files.h"
#include "base/log.h"

namespace tova {
namespace {

constexpr std::string_view kLog = "qel_vm::runtime::buttons";
// Counts the loaded sound itself, so four copies are made of it.
constexpr size_t kHoverVoices = 5;

Result<AudioHandle> load_into_slot(AudioBackend& audio, const AssetResolver& resolver,
                                   HoldBudget& budget, const std::string& name) {
  SoundFile file = TOVA_TRY(load_sound_file(resolver, budget, name));
  return audio.load_into_free_slot(sound_group::kButton, name, std::move(file.sound));
}

// An operand without a name gives nothing quietly; only a failed load is warned of.
std::optional<AudioHandle> load_sound(AudioBackend& audio, const AssetResolver& resolver,
                                      HoldBudget& budget, StringOperands strings, i32 operand) {
  const auto name = strings.resolve_resource_name(static_cast<u32>(operand));
  if (!name || name->empty()) return std::nullopt;
  const auto handle = load_into_slot(audio, resolver, budget, *name);
  if (handle) return *handle;
  TOVA_WARN(kLog, "button sound {} could not load: {}", *name, handle.error().with_causes());
  return std::nullopt;
}

// A copy that fails is left out, so the list may be shorter but still has the first voice.
std::vector<AudioHandle> with_copies(AudioBackend& audio, AudioHandle first) {
  std::vector<AudioHandle> voices{first};
  for (size_t i = 1; i < kHoverVoices; ++i) {
    const auto copy = audio.duplicate_into_free_slot(first, sound_group::kButton);
    if (copy) voices.push_back(*copy);
  }
  return voices;
}

std::pair<i32, i32> sound_names(const ButtonGroup& group) {
  return {group.normal_image, group.hover_image};
}

// The sounds that this button makes, or null.
const ButtonSounds* sounds_of(const ButtonContext& context, ButtonKey key) {
  const Button* button = find_in(context.state.buttons, key);
  // Under the older dialect the flag is ignored, and a button that has gone is not silent either.
  const bool silent =
      context.assets.newer_dialect && button && button->entry_flag & button_flag::kSilent;
  return silent ? nullptr : find_in(context.state.button_sounds, key.group);
}

std::optional<AudioHandle> click_sound_of(const ButtonContext& context, ButtonKey key) {
  const ButtonSounds* sounds = sounds_of(context, key);
  return sounds ? sounds->click_sound : std::nullopt;
}

// A slot whose state cannot be told counts as idle, so that no click waits for it forever.
bool is_playing(const AudioBackend& audio, AudioHandle handle) {
  return audio.slot_playback_state(handle).value_or(false);
}

}  // namespace

void update_button_sounds(const ButtonContext& context, const AssetResolver& resolver,
                          HoldBudget& budget, StringOperands strings) {
  ButtonState& state = context.state;
  // Drops the sounds of groups that have gone and of those whose operands have changed; the loop
  // below loads the latter anew. The handles are set aside first, since the erased record is what
  // holds them.
  std::erase_if(state.button_sounds, [&](const auto& entry) {
    const ButtonGroup* group = find_in(state.button_groups, entry.first);
    if (group && sound_names(*group) == entry.second.source_names) return false;
    entry.second.append_to(state.released_button_sounds);
    return true;
  });
  // Comes before the loads, which look for free slots.
  release_button_sounds(context);

  for (const auto& [number, group] : state.button_groups) {
    // A record without sounds keeps the group from being tried in every frame.
    if (state.button_sounds.contains(number)) continue;
    ButtonSounds& sounds = state.button_sounds[number];
    // Set whether or not the loads succeed. Otherwise the comparison above could drop the record
    // in the next frame, and a failing sound would be loaded and warned of again.
    sounds.source_names = sound_names(group);
    if (const auto hover =
            load_sound(context.audio, resolver, budget, strings, group.normal_image)) {
      sounds.hover_voices = with_copies(context.audio, *hover);
    }
    sounds.click_sound = load_sound(context.audio, resolver, budget, strings, group.hover_image);
  }
}

void release_button_sounds(const ButtonContext& context) {
  context.audio.drain_audio_stop_queue(context.state.released_button_sounds);
}

void start_button_click(const ButtonContext& context, ButtonKey key) {
  // Not armed, because the sound starts right here.
  context.state.hit_targets[key.group] = {key.index, false};
  if (const auto sound = click_sound_of(context, key)) (void)context.audio.play_slot(*sound, false);
}

std::optional<i32> take_hit_target(const ButtonContext& context, i32 group) {
  ButtonState& state = context.state;
  const auto target = value_in(state.hit_targets, group);
  if (!target) return std::nullopt;
  const ButtonKey key{group, target->index};
  // An armed click only starts its sound in this call. That stores it again as not armed, so a
  // later call can deliver it.
  if (target->armed) {
    start_button_click(context, key);
    return std::nullopt;
  }
  const auto sound = click_sound_of(context, key);
  if (sound && is_playing(context.audio, *sound)) return std::nullopt;
  // Erased before the button is looked for, so a click on a button that has gone is dropped and
  // does not linger.
  state.hit_targets.erase(group);
  return state.buttons.contains(key) ? std::optional(key.index) : std::nullopt;
}

void step_hover_sound(const ButtonContext& context, i32 group, std::optional<i32> hovered) {
  auto& last_sounded = context.state.clicked_by_group;
  if (hovered == value_in(last_sounded, group)) return;
  // Forgetting the button when the cursor leaves lets the same one sound again on its return.
  if (!hovered) {
    last_sounded.erase(group);
    return;
  }
  // Recorded even if the button turns out to have no sound, so the step is not repeated while the
  // cursor stays.
  last_sounded[group] = *hovered;

  const ButtonSounds* sounds = sounds_of(context, {group, *hovered});
  if (!sounds || sounds->hover_voices.empty()) return;
  const auto& voices = sounds->hover_voices;
  // Takes the first idle voice; when all are busy, the first one is played again.
  const auto idle = std::ranges::find_if_not(
      voices, [&](AudioHandle voice) { return is_playing(context.audio, voice); });
  (void)context.audio.play_slot(idle == voices.end() ? voices.front() : *idle, false);
}

}  // namespace tova
