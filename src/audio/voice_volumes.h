// How loud each speaker is. The game's sound-unit list sorts voice names into units by prefix, and
// a script can register prefixes of its own, which then take precedence.
#pragma once

#include "audio/category_sounds.h"

namespace tova {

// Nothing for an empty line or a comment.
std::optional<std::string_view> first_list_field(std::string_view line);

// The row with the longest prefix of the name. Reads the list on first use.
std::optional<i32> resolve_sound_unit(const SoundContext& context, std::string_view name);

i32 unit_voice_volume(const SoundState& state, i32 unit);

// The registry's percent, or nothing while the script has not set the registry up.
std::optional<i32> voice_ex_volume(const SoundState& state, std::string_view name, u32 flags);

// The registry's percent, else the unit's, else 100.
i32 voice_volume(const SoundContext& context, std::string_view name, u32 flags);

}  // namespace tova
