/*
 * Works out a voice's percent from its name. `voice_volume` asks the script's registry first and
 * turns to the unit list when the registry gives no answer. A unit is the index of a row in that
 * list, and the same number looks up the unit's switch and volume. The list is read once and kept
 * in the shared state.
 */
#include "audio/voice_volumes.h"

#include "audio/sound_levels.h"
#include "base/ascii.h"
#include "base/log.h"
#include "base/lookup.h"
#include "base/utf8.h"

namespace tova {
namespace {

using UnitList = std::vector<std::optional<std::string>>;

// A unit list has a short line for each of some hundred units. A larger file is refused before it
// is read, so that its lines cannot cost more than some tens of megabytes.
constexpr u64 kMaxUnitListBytes = u64{1} << 20;
u64 unit_list_bound(ByteSpan /*head*/) { return kMaxUnitListBytes; }

// The numbers -3 to -1 stand for "vo97" to "vo99".
std::optional<std::string> unit_prefix(std::string_view row) {
  const auto number = parse_integer<i32>(row);
  if (!number) return ascii_lower(row);
  // Any other number gives a row that matches no voice.
  if (*number < -3 || *number > -1) return std::nullopt;
  return fmt::format("vo{}", 100 + *number);
}

UnitList read_unit_list(const SoundContext& context) {
  const IniValue* setting = context.system_ini.find("sound", "sound_unit_listfile");
  const auto file = context.resolver.read_asset(setting ? ini_value_as_text(*setting) : "Sound.csv",
                                                unit_list_bound);
  if (!file) {
    // A list that is not there is no cause for a warning. Either way the empty result is kept, so
    // the read is not tried again.
    if (file.error().kind != AssetError::Kind::AssetNotFound)
      TOVA_WARN(log::kRuntime, "[trace-voice] the sound-unit list is passed over: {}",
                file.error().message);
    return {};
  }
  const std::string text = decode_text(context.resolver.encoding(), file->bytes).value_or("");
  UnitList units;
  for (const std::string_view line : split(text, '\n')) {
    // Blank lines and comments take no number, but a row without a usable prefix does, or the
    // units after it would shift. The rows "ab", "7", "cd" are units 0, 1 and 2, and unit 1 never
    // matches.
    if (const auto row = first_list_field(line)) units.push_back(unit_prefix(*row));
  }
  return units;
}

// The first match in registry order wins, not the longest, and case counts here. Slot -1 is left
// out of the search and serves when nothing else matches.
const VoiceInfo* find_voice_info(const SoundState& state, std::string_view name) {
  constexpr i32 kFallbackSlot = -1;
  for (const auto& [slot, info] : state.voice_info_registry) {
    if (slot != kFallbackSlot && until_nul(name).starts_with(until_nul(info.name))) return &info;
  }
  return find_in(state.voice_info_registry, kFallbackSlot);
}

}  // namespace

std::optional<std::string_view> first_list_field(std::string_view line) {
  line = trim(line);
  if (line.empty() || line.starts_with("//")) return std::nullopt;
  // Without a comma the whole line is the field. The line "ab" , 5 with its quotes gives ab.
  std::string_view field = trim(line.substr(0, line.find(',')));
  while (field.starts_with('"')) field.remove_prefix(1);
  while (field.ends_with('"')) field.remove_suffix(1);
  return field;
}

std::optional<i32> resolve_sound_unit(const SoundContext& context, std::string_view name) {
  auto& list = context.state.sound_unit_list;
  if (!list) list = read_unit_list(context);
  const UnitList& units = *list;
  const std::string voice = ascii_lower(name);
  std::optional<i32> best;
  for (i32 unit = 0; unit < std::ssize(units); ++unit) {
    if (!units[unit] || !voice.starts_with(*units[unit])) continue;
    // For "vo0123", the prefix "vo01" beats "vo" wherever it stands; of two equally long, the
    // earlier row stays.
    if (!best || units[unit]->size() > units[*best]->size()) best = unit;
  }
  return best;
}

i32 unit_voice_volume(const SoundState& state, i32 unit) {
  // A unit with no entry counts as enabled, and below as 100 percent.
  if (!value_in(state.unit_enabled, unit).value_or(true)) return 0;
  return clamp_percent(value_in(state.unit_volumes, unit).value_or(100));
}

std::optional<i32> voice_ex_volume(const SoundState& state, std::string_view name, u32 flags) {
  if (flags & sound_flag::kFullVolume) return 100;
  // This is the one case that leaves the choice to the unit list. Entries registered without a
  // mode being set give 100 below.
  if (state.voice_info_mode == VoiceInfoMode::NotConfigured && state.voice_info_registry.empty()) {
    return std::nullopt;
  }
  if (state.voice_info_mode != VoiceInfoMode::On) return 100;
  const VoiceInfo* info = find_voice_info(state, name);
  // With the registry on, a voice that matches no entry, not even the fallback, is silent.
  return info && info->enabled != 0 ? clamp_percent(info->volume) : 0;
}

i32 voice_volume(const SoundContext& context, std::string_view name, u32 flags) {
  if (const auto percent = voice_ex_volume(context.state, name, flags)) return *percent;
  const auto unit = resolve_sound_unit(context, name);
  return unit ? unit_voice_volume(context.state, *unit) : 100;
}

}  // namespace tova
