// A whole frame with a full backlog open: at rest, and while it scrolls.
#include <benchmark/benchmark.h>

#include "harness/test_game.h"
#include "runtime/history_passes.h"
#include "support/surface_watch.h"

namespace tova {
namespace {

void open_backlog(benchmark::State& state, bool scrolls) {
  test::TestGame game;
  const u32 name = game.script.text("灯");
  const u32 body =
      game.script.text("潮が満ちる前に、岬の灯台まで歩いてみようと思った。風はまだ冷たい。");
  game.call("history_init_0x_0x", {0xFF0000, 0xFFFFFF, 8, 0, 0, 28, 60, 0, 20});
  for (size_t i = 0; i < HistoryBacklog::kMaxRecords; ++i) {
    append_history_record(game.world(), {0, body, name, 0});
  }
  // The call and its first step come before the timed loop, so opening the backlog is not
  // measured.
  game.call({call_group::kHistory, 1});
  game.step();
  test::SurfaceWatch watch;
  // The result is dropped here: only the count taken after the loop is reported.
  watch.count_changes(game.world().sprites);
  for (auto _ : state) {
    // Flipping the lowest bit moves the position by one and back, 8 to 9 to 8, so it changes every
    // frame without drifting.
    if (scrolls) game.runtime().history.window.position ^= 1;
    game.step();
  }
  state.counters["redrawn"] = static_cast<double>(watch.count_changes(game.world().sprites));
}
BENCHMARK_CAPTURE(open_backlog, at_rest, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(open_backlog, scrolling, true)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tova
