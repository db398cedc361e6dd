// The sample's backgrounds, figures and the frames of its movie.
#pragma once

#include "gamekit/game_folder.h"

namespace tova::sample {

// The backgrounds "dusk", "night", "lit" and "dawn", and the figures "akari" and "cat".
void write_scenery(const gamekit::GameFolder& folder);

// The lamp's beam going round, as seen from the sea.
inline constexpr u32 kBeamFrames = 60;
RgbaImage beam_frame(u32 number);

}  // namespace tova::sample
