// The open movies, the one among them that covers the screen, and the script's movie settings.
#pragma once

#include "gfx/sprite.h"
#include "movie/movie_store.h"

namespace tova {

// While there is one, the script is held.
struct FullScreenMovie {
  SpriteHandle sprite;
  MSpriteHandle movie;
  bool skipped_by_advance = false;   // and not only by Escape and the right button
  std::optional<u32> fade_start_ms;  // once the player has skipped it
};

struct MoviePlayback {
  MovieSpriteStore store;
  std::optional<FullScreenMovie> full_screen;
  u32 volume_type = 0;
  std::optional<i32> volume;  // raw; absent until the script sets it
  bool muted = false;
};

}  // namespace tova
