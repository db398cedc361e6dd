// Voice lists (".mix" files): fixed-size records that name the sounds to be heard together.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/result.h"
#include "base/work_budget.h"
#include "codec/sound/decoded_sound.h"

namespace tova {

// The members' names, or nothing when the bytes are not a voice list.
std::optional<std::vector<std::string>> parse_mix_list(ByteSpan bytes);

// Adds the sounds up at the first one's rate, clamping after each.
Result<DecodedSound> mix_sound_data(std::span<const DecodedSound> sounds, HoldBudget& budget);

using MemberLoader = std::function<Result<Bytes>(std::string_view name)>;

// A sound file, or a voice list mixed into one sound. `depth` says how many levels of lists there
// may be. A member that fails is left out with a warning. What it decodes is held against `budget`,
// and each member decoded and mixed is charged to `work`, when given.
Result<DecodedSound> load_sound_source(ByteSpan bytes, const MemberLoader& loader,
                                       HoldBudget& budget, WorkBudget* work = nullptr,
                                       u8 depth = 2);

}  // namespace tova
