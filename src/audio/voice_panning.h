// Makes a voice come from where its speaker stands.
#pragma once

#include "audio/category_sounds.h"

namespace tova {

// The pan for `x` on a screen `width` wide, whose edges pan to `limit`.
i32 pan_for_position(float x, float width, i32 limit);

// Pans a voice that was just loaded, when an entry of the autopan table matches its name.
void bind_voice_pan(const SoundContext& context, i32 slot, AudioHandle handle,
                    std::string_view name);

// Each frame: the bound voices follow their speakers.
void update_voice_pans(const SoundContext& context);

}  // namespace tova
