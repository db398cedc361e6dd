// Any bytes as a movie file: opened with its sound, played and looped.
#include "base/log.h"
#include "movie/movie_sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tova;
  log::set_filter("off");
  HoldBudget budget;
  const auto movie = MovieSprite::open("movie", Bytes(data, data + size), kFullRaw, budget);
  if (!movie) return 0;
  (*movie)->play(1);
  for (int i = 0; i < 3; ++i) (*movie)->advance(50);
  return 0;
}
