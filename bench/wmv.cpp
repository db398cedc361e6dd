// Decoding real WMV3 movies on one core, container included. An item is a luma sample.
#include <benchmark/benchmark.h>

#include "codec/asf/asf_video_player.h"
#include "support/media.h"

namespace tova::test {
namespace {

void wmv3(benchmark::State& state, const char* name) {
  const auto file = read_media(name);
  if (!file) return state.SkipWithError("TOVA_MEDIA_DIR is not set");
  i64 samples = 0;
  for (auto _ : state) {
    AsfVideoPlayer player = open_asf_video(*file).value();
    while (player.next_frame().value()) samples += player.width() * player.height();
  }
  state.SetItemsProcessed(samples);
}

BENCHMARK_CAPTURE(wmv3, numbers, "wmv3-numbers.wmv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wmv3, intro, "wmv3-intro.wmv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wmv3, stereo, "wmv3-stereo.wmv")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tova::test
