// Real movies from TOVA_MEDIA_DIR, on one core.
#include <benchmark/benchmark.h>

#include "movie/frame_source.h"
#include "movie/soundtrack_decoding.h"
#include "support/media.h"

namespace tova {
namespace {

void pictures(benchmark::State& state, const char* name, bool to_rgba) {
  const auto file = test::read_media(name);
  if (!file) return state.SkipWithError("TOVA_MEDIA_DIR is not set");
  const auto source = open_frame_source(*file).value();
  RgbaImage image;
  i64 count = 0;
  for (auto _ : state) {
    for (; const auto frame = source->next_movie_frame().value(); ++count) {
      if (to_rgba) convert_frame(*frame, image);
    }
    if (!source->rewind()) return state.SkipWithError("cannot rewind");
  }
  state.SetItemsProcessed(count);
}
BENCHMARK_CAPTURE(pictures, mpeg2_720p, "waves-mpeg2-720p.mpg", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pictures, mpeg2_720p_to_rgba, "waves-mpeg2-720p.mpg", true)
    ->Unit(benchmark::kMillisecond);

void two_seconds_of_sound(benchmark::State& state) {
  const auto file = test::read_media("waves-mpeg2-720p.mpg");
  if (!file) return state.SkipWithError("TOVA_MEDIA_DIR is not set");
  for (auto _ : state) benchmark::DoNotOptimize(decode_movie_soundtrack(*file));
}
BENCHMARK(two_seconds_of_sound)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tova
