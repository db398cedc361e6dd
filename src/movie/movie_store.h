// The open movies. Removing one silences it at once.
#pragma once

#include <map>

#include "movie/movie_handle.h"
#include "movie/movie_sprite.h"

namespace tova {

struct MovieSpriteStore {
  MovieSprite* find(MSpriteHandle handle) const {
    const auto found = movies.find(handle);
    return found == movies.end() ? nullptr : found->second.get();
  }

  std::map<MSpriteHandle, std::unique_ptr<MovieSprite>> movies;
  u32 next_handle = 1;
};

// The movie starts out at the volume of the sound effects. What it holds is held against `budget`,
// which must outlive it, and what opening it decoded is charged to the frame's `work`, beside the
// reads of its file.
Result<MSpriteHandle> open_movie_sprite(MovieSpriteStore& store, const AudioBackend& audio,
                                        HoldBudget& budget, WorkBudget& work, std::string name,
                                        MovieFile file);

inline void remove_movie_sprite(MovieSpriteStore& store, MSpriteHandle handle) {
  store.movies.erase(handle);
}

// Gives each playing movie its sound. Cheap enough to follow every system call.
inline void sync_movie_soundtracks(MovieSpriteStore& store, AudioBackend& audio) {
  for (const auto& [handle, movie] : store.movies) movie->sync_soundtrack(audio);
}

}  // namespace tova
