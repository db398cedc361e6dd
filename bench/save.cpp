// Capturing, encoding and decoding a game that shows three full-screen pictures.
#include <benchmark/benchmark.h>

#include "allocations.h"
#include "harness/test_game.h"
#include "runtime/savepoints.h"
#include "runtime/snapshot_capture.h"
#include "runtime/world.h"
#include "save/portable_save.h"

namespace tova {
namespace {

struct Scene : test::TestGame {
  Scene() {
    int slot = 0;
    for (const char* colour : {"#102030", "#80405060", "#40708090"})
      call("sp_set_ex", {0, 0, 0, slot++, colour});
    for (int line = 0; line < 128; ++line)
      call("text", {0, "A line for the backlog.", "Name", kEmptyString});
  }
};

// How many pictures a run copied, and how many of the saved sprites draw from the scene's own.
void count_copies(benchmark::State& state, size_t allocations_before, const SaveSnapshot& saved,
                  const World& world) {
  const size_t copies = bench::picture_sized_allocations() - allocations_before;
  state.counters["picture_copies"] =
      benchmark::Counter(static_cast<double>(copies), benchmark::Counter::kAvgIterations);
  size_t shared = 0;
  for (const SavedSprite& sprite : saved.sprites) {
    const SpriteHandle handle = *world.runtime.stage.slots.find(sprite.slot)->sprite;
    shared += sprite.texture.pixels.shares_with(find_sprite_surface(world.sprites, handle)->pixels);
  }
  state.counters["shared_pictures"] = static_cast<double>(shared);
}

void capture(benchmark::State& state) {
  Scene scene;
  SaveSnapshot saved;
  const size_t before = bench::picture_sized_allocations();
  for (auto _ : state) benchmark::DoNotOptimize(saved = capture_runtime_snapshot(scene.world()));
  count_copies(state, before, saved, scene.world());
}
BENCHMARK(capture)->Unit(benchmark::kMicrosecond);

// What a click wait after a line does, with the tips of a line that has not been scanned yet.
void capture_at_click_wait(benchmark::State& state) {
  Scene scene;
  World& world = scene.world();
  arm_savepoint(world);
  const size_t before = bench::picture_sized_allocations();
  for (auto _ : state) {
    world.runtime.tips.scan_pending = true;
    take_pending_snapshot(world, WaitRequest::Click());
  }
  count_copies(state, before, *world.runtime.save.pending_snapshot, world);
}
BENCHMARK(capture_at_click_wait)->Unit(benchmark::kMicrosecond);

void encode(benchmark::State& state) {
  const SaveSnapshot snapshot = capture_runtime_snapshot(Scene().world());
  for (auto _ : state) benchmark::DoNotOptimize(write_portable_save(snapshot));
}
BENCHMARK(encode)->Unit(benchmark::kMillisecond);

void decode(benchmark::State& state) {
  const Bytes file = write_portable_save(capture_runtime_snapshot(Scene().world())).value();
  for (auto _ : state) benchmark::DoNotOptimize(read_portable_save(file));
}
BENCHMARK(decode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tova
