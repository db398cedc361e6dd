// The open movies, the one among them that covers the screen, and the script's movie settings.
#pragma once

#include "gfx/sprite.h"
#include "movie/movie_store.h"

namespace tova {

struct FullScreenMovie {
  SpriteHandle sprite;
  MSpriteHandle movie;
  bool skipped_by_advance = false;   // and not only by Escape and the right button
  std::optional<u32> fade_start_ms;  // once the player has skipped it
};

struct MoviePlayback {
  // While a movie covers the screen the script is held: no instruction runs, and the player's
  // input goes to the movie alone, not to the buttons beneath it or to the script's next wait.
  bool holds_script() const { return full_screen.has_value(); }

  MovieSpriteStore store;
  std::optional<FullScreenMovie> full_screen;
  u32 volume_type = 0;
  std::optional<i32> volume;  // raw; absent until the script sets it
  bool muted = false;
};

}  // namespace tova
