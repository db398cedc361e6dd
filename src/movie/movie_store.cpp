#include "movie/movie_store.h"

namespace tova {

Result<MSpriteHandle> open_movie_sprite(MovieSpriteStore& store, const AudioBackend& audio,
                                        std::string name, Bytes file) {
  if (store.next_handle == std::numeric_limits<u32>::max())
    return fail("MSprite handle space exhausted");
  const i32 volume = movie_sprite_volume(audio, audio.group_volume(sound_group::kSe));
  auto movie = TOVA_TRY(MovieSprite::open(std::move(name), std::move(file), volume));
  const MSpriteHandle handle{store.next_handle++};
  store.movies.emplace(handle, std::move(movie));
  return handle;
}

}  // namespace tova
