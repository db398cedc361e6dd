// Starting a game that has been unpacked into many loose files.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "gamekit/game_folder.h"
#include "support/temp_folder.h"

namespace tova {
namespace {

void load_20000_files(benchmark::State& state) {
  const test::TempFolder root;
  gamekit::ScriptBuilder script;
  script.idle();
  gamekit::GameFolder(root.path()).write_script(script);
  for (int i = 0; i < 20'000; ++i) {
    // Empty files, 1000 in each of 20 folders: number 41 becomes Chapter1/Voice_00041.ogg.
    root.write(fmt::format("data/Chapter{}/Voice_{:05}.ogg", i % 20, i), "");
  }
  const EngineConfig config{.game_root = root.path(), .audio_enabled = false};
  for (auto _ : state) {
    // The result is a temporary that is destroyed within the round, so the time includes taking
    // down what was loaded as well as loading it.
    if (!Engine::load_engine(config)) state.SkipWithError("the game did not load");
  }
}
BENCHMARK(load_20000_files)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace tova
