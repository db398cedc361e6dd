// The whole engine on the sample game: starting, waiting, and a long evening of skipping.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>

#include "harness/sample_game.h"

namespace tova {
namespace {

using test::SampleGame;

double resident_mib() {
  double pages = 0;
  std::ifstream("/proc/self/statm") >> pages >> pages;
  return pages * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

void press(SampleGame& game, Vec2i button) {
  game.click(button.x, button.y);
  game.step(20);
}

void start_story(SampleGame& game) {
  game.config.audio_enabled = true;
  game.step(100);
  press(game, SampleGame::kStart);
  game.step(400);
}

// From nothing to the composed first picture, in a process that has its libraries loaded.
void first_frame(benchmark::State& state) {
  SampleGame game;
  game.config.audio_enabled = true;
  for (auto _ : state) {
    game.restart();
    game.step();
    benchmark::DoNotOptimize(game.picture());
  }
}
BENCHMARK(first_frame)->Unit(benchmark::kMillisecond);

// With the music playing, and mixed in the same thread.
void frame_step_at_a_click_wait(benchmark::State& state) {
  SampleGame game;
  start_story(game);
  for (auto _ : state) game.step();
  if (game.engine().status().kind != RuntimeStatus::WaitClick) state.SkipWithError("not waiting");
}
BENCHMARK(frame_step_at_a_click_wait)->Unit(benchmark::kMicrosecond);

// One round: saves and loads the first line through the screens, then skips to an ending and starts
// again from the title.
void play_round(SampleGame& game, Vec2i choice) {
  for (const Vec2i button : {SampleGame::kSave, SampleGame::kFirstSlot, SampleGame::kBack,
                             SampleGame::kLoad, SampleGame::kFirstSlot, SampleGame::kSkip}) {
    press(game, button);
  }
  game.step(200);
  for (const Vec2i button : {choice, SampleGame::kSkip}) press(game, button);
  game.step(400);
  start_story(game);
}

void soak_100000_frames(benchmark::State& state) {
  constexpr u64 kFrames = 100'000;
  SampleGame game;
  start_story(game);
  for (auto _ : state) {
    int rounds = 0;
    for (const u64 percent : {10, 50, 100}) {
      while (game.engine().frame().number < kFrames * percent / 100) {
        play_round(game, ++rounds % 2 ? SampleGame::kClimbTheTower : SampleGame::kGoToTheBeach);
        if (game.engine().status().kind != RuntimeStatus::WaitClick) {
          return state.SkipWithError("the round lost its way");
        }
      }
      state.counters[fmt::format("MiB_at_{:03}%", percent)] = resident_mib();
    }
    state.counters["rounds"] = rounds;
  }
}
BENCHMARK(soak_100000_frames)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace tova
