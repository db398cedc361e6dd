// The voices of a line: one file, or a voice list whose members each get a slot, a volume and a pan
// of their own.
#pragma once

#include "audio/category_sounds.h"

namespace tova {

// Whether anything was loaded. The volume is the speaker's (see voice_volumes.h). A voice list
// ignores `slot` and replaces the voices of all eight.
bool play_voice_mix(const SoundContext& context, i32 slot, std::string_view name, u32 flags = 0,
                    u32 fade_ms = 0);

// Releases every voice that slots 0 to 7 hold, so that a voice about to start overlaps none.
void update_voice_history(const SoundContext& context);

// The voices of `slot`, or of slots 0 to 7 for `kAnySlot`.
std::vector<AudioHandle> collect_voice_slots(const SoundContext& context, i32 slot);

}  // namespace tova
