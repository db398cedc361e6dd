// Capturing, encoding and decoding a game that shows three full-screen pictures.
#include <benchmark/benchmark.h>

#include "harness/test_game.h"
#include "runtime/snapshot_capture.h"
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

void capture(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) benchmark::DoNotOptimize(capture_runtime_snapshot(scene.world()));
}
BENCHMARK(capture)->Unit(benchmark::kMicrosecond);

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
