// The sample's backgrounds, figures and the frames of its movie.
#pragma once

#include <vector>

#include "gamekit/game_folder.h"

namespace tova::sample {

// The backgrounds "dusk", "night", "lit" and "dawn", and the figures "akari" and "cat".
void write_scenery(const gamekit::GameFolder& folder);

// The lamp's beam going round, as seen from the sea.
std::vector<RgbaImage> beam_frames();

}  // namespace tova::sample
