// What a message costs: drawing its three lines, and a frame of the window while and after they
// appear.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "font/text_block.h"
#include "gamekit/game_folder.h"
#include "support/surface_watch.h"
#include "support/temp_folder.h"

namespace tova {
namespace {

// Ninety characters.
constexpr const char* kMessage =
    "駅前の古い喫茶店で、彼女は窓の外を見つめながら静かに話した。\n"
    "雨が上がったら、あの丘の上の展望台まで一緒に歩いてみないか。\n"
    "そこから見える町の灯りは、十年前と少しも変わっていないから。";

void RenderOutlinedMessage(benchmark::State& state) {
  FontRegistry fonts;
  fonts.effect = text_effect::kOutline;
  for (auto _ : state) {
    const MeasuredBlock wrapped = measure_text_block(fonts, fonts.style.size, kMessage, 1000);
    benchmark::DoNotOptimize(render_text_to_rgba(fonts, fonts.style, wrapped.lines, wrapped));
  }
}
BENCHMARK(RenderOutlinedMessage)->Unit(benchmark::kMicrosecond);

void WindowFrame(benchmark::State& state, bool revealing) {
  gamekit::ScriptBuilder script;
  script.call("text_init", {0, 0, 0, 0, 1000, 500, 100, 28});
  script.call("text", {revealing ? 8000 : 0, kMessage, 0, 0});
  const test::TempFolder folder;
  gamekit::GameFolder(folder.path()).write_script(script);
  EngineConfig config;
  config.game_root = folder.path();
  config.audio_enabled = false;
  const auto engine = Engine::load_engine(config).value();
  Runtime& runtime = engine->world().runtime;
  for (int frame = 0; frame < 3; ++frame) engine->update();  // the line is shown
  test::SurfaceWatch watch;
  watch.count_changes(engine->world().sprites);
  for (auto _ : state) {
    engine->update();
    if (runtime.clock_ms - runtime.text.reveal_start_ms > 7900) {
      runtime.text.reveal_start_ms = runtime.clock_ms;
    }
  }
  // The surfaces drawn anew while it ran, which a presenter uploads again: at rest, none.
  state.counters["redrawn"] = static_cast<double>(watch.count_changes(engine->world().sprites));
}
BENCHMARK_CAPTURE(WindowFrame, revealing, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WindowFrame, at_rest, false)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tova
