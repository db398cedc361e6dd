// Real movies from TOVA_MEDIA_DIR, on one core.
#include <benchmark/benchmark.h>

#include "allocations.h"
#include "movie/frame_source.h"
#include "movie/soundtrack_decoding.h"
#include "support/media.h"

namespace tova {
namespace {

constexpr int kPooledPictures = 8;

// From the file held in memory, or read from the disk as it plays.
void pictures(benchmark::State& state, const char* name, bool to_rgba, bool from_disk = false) {
  const auto folder = env_text("TOVA_MEDIA_DIR");
  if (!folder) return state.SkipWithError("TOVA_MEDIA_DIR is not set");
  const auto source =
      from_disk ? open_frame_source(open_file_source(Path(*folder) / name).value()).value()
                : open_frame_source(*test::read_media(name)).value();
  // Kept outside the loops, so that every conversion writes into the same image.
  RgbaImage image;
  i64 count = 0;
  size_t allocations = 0;
  for (auto _ : state) {
    // The first pictures after a start fill the pool of pictures that the others reuse.
    for (int warming = 0; warming < kPooledPictures; ++warming) {
      // The outer value() unwraps a failure, the inner test finds the end of the movie. These
      // pictures count as items, but their allocations are left out of the figure.
      const auto frame = source->next_movie_frame().value();
      if (!frame) break;
      if (to_rgba) convert_frame(*frame, image);
      ++count;
    }
    // The counter runs for the whole program, so only the difference across the rest of the movie
    // is added.
    const size_t before = bench::allocations();
    for (; const auto frame = source->next_movie_frame().value(); ++count) {
      if (to_rgba) convert_frame(*frame, image);
    }
    allocations += bench::allocations() - before;
    // Each round plays to the end; without this the next one would find no pictures left to
    // decode.
    if (!source->rewind()) return state.SkipWithError("cannot rewind");
  }
  // Counts pictures over all rounds, so the rate reported is pictures per second.
  state.SetItemsProcessed(count);
  // Divided by the number of rounds: 30 allocations over 10 playings show as 3.
  state.counters["allocations_once_running"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(pictures, mpeg2_720p, "waves-mpeg2-720p.mpg", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pictures, mpeg2_720p_to_rgba, "waves-mpeg2-720p.mpg", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pictures, mpeg2_720p_from_disk, "waves-mpeg2-720p.mpg", true, true)
    ->Unit(benchmark::kMillisecond);

void two_seconds_of_sound(benchmark::State& state) {
  const auto file = test::read_media("waves-mpeg2-720p.mpg");
  if (!file) return state.SkipWithError("TOVA_MEDIA_DIR is not set");
  HoldBudget budget;
  // The file is read once beforehand, so the disk is not part of the time.
  for (auto _ : state) benchmark::DoNotOptimize(decode_movie_soundtrack(*file, budget));
}
BENCHMARK(two_seconds_of_sound)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tova
