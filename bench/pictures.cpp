// Making sprites of pictures of their own, as a script's loop of sp_create does, and removing them
// again: each is asked about against the pictures bound, which must not cost a walk over the
// scene, so that the whole takes time in proportion to the number of sprites.
#include <benchmark/benchmark.h>

#include "gfx/sprite_store.h"

namespace tova {
namespace {

std::vector<SpriteHandle> fill(SpriteStore& store, i64 count) {
  std::vector<SpriteHandle> made;
  made.reserve(static_cast<size_t>(count));
  for (i64 i = 0; i < count; ++i) {
    const auto picture = RgbaImage::transparent(1, 1);
    made.push_back(*create_rgba_sprite_with_placement(store, *picture, {}, 0, "sp_create"));
  }
  return made;
}

void make_sprites(benchmark::State& state) {
  for (auto _ : state) {
    HoldBudget budget;
    SpriteStore store{budget};
    benchmark::DoNotOptimize(fill(store, state.range(0)));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(make_sprites)->RangeMultiplier(4)->Range(1024, 65536)->Complexity();

void make_and_remove_sprites(benchmark::State& state) {
  for (auto _ : state) {
    HoldBudget budget;
    SpriteStore store{budget};
    for (const SpriteHandle handle : fill(store, state.range(0))) remove_sprite(store, handle);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(make_and_remove_sprites)->RangeMultiplier(4)->Range(1024, 65536)->Complexity();

}  // namespace
}  // namespace tova
