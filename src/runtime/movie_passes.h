// Puts the movies' pictures on their sprites, and runs the full-screen movie from its start to its
// end or to the fade-out that the player asks for.
#pragma once

#include "runtime/world.h"

namespace tova {

// Replaces any full-screen movie with this file's.
Result<> start_full_screen_movie(World& world, AssetSource file, bool skipped_by_advance);

// A full-screen movie takes all of the frame's input, so that nothing beneath it is clicked.
void update_movies(World& world, u32 elapsed_ms);

// Closes every movie and forgets the wait for one, as a restored game has none.
void clear_movies(World& world);

}  // namespace tova
