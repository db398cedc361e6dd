/*
 * Opens a movie into the store, sharing the file and sound of an open movie of the same file. The
 * handle is taken last, so a failed open uses none up.
 */
#include "movie/movie_store.h"

#include <algorithm>

namespace tova {

Result<MSpriteHandle> open_movie_sprite(MovieSpriteStore& store, const AudioBackend& audio,
                                        HoldBudget& budget, WorkBudget& work, std::string name,
                                        MovieFile file) {
  // The largest u32 is never given out, so the counter cannot wrap round to handles still in use.
  if (store.next_handle == std::numeric_limits<u32>::max())
    return fail("MSprite handle space exhausted");
  const i32 volume = movie_sprite_volume(audio, audio.group_volume(sound_group::kSe));
  // A game may show one movie in many slots: they share the file and its sound.
  const auto same = std::ranges::find_if(
      store.movies, [&](const auto& entry) { return entry.second->file()->same_as(*file); });
  const MovieSprite* const same_file = same == store.movies.end() ? nullptr : same->second.get();
  if (same_file) file = same_file->file();
  auto movie =
      TOVA_TRY(MovieSprite::open(std::move(name), std::move(file), volume, budget, same_file));
  // The sound counts as zero when shared, so a second movie of a file is not charged for decoding
  // it again.
  work.charge(movie->held_bytes() + movie->soundtrack.decoded_bytes());
  const MSpriteHandle handle{store.next_handle++};
  store.movies.emplace(handle, std::move(movie));
  return handle;
}

}  // namespace tova
