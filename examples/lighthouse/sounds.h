// The sample's music and effects, synthesised.
#pragma once

#include "gamekit/game_folder.h"

namespace tova::sample {

// The loop "tide", and the effects "bell" and "tick".
void write_sounds(const gamekit::GameFolder& folder);

}  // namespace tova::sample
