/*
 * Times mixing 32 sounds at once, and decoding half a minute of stereo sound in three encodings.
 * Files are made and sounds started before the timed loops, so only mixing or decoding is
 * measured. Each encoding is timed twice, through decode_audio, which keeps the samples, and chunk
 * by chunk without keeping them; the gap between the two is the cost of gathering the result.
 */
#include <benchmark/benchmark.h>

#include "audio/audio_backend.h"
#include "codec/sound/decode.h"
#include "support/sound_files.h"

namespace tova::test {
namespace {

// A second of output: 10 ms is one percent of a core.
void mix_32_resampled_sounds(benchmark::State& state) {
  AudioBackend audio;
  audio.open_output(std::make_unique<VirtualOutput>());
  HoldBudget budget;
  for (i32 i = 0; i < 32; ++i) {
    const DecodedSound sound = decode_audio(wave_file(kWaveRate, 2, two_tones), budget).value();
    const AudioHandle slot = audio.load_into_free_slot(sound_group::kButton, "", sound).value();
    // Frequencies run from 48000 to 48031, so no two slots share a rate.
    if (!audio.set_slot_frequency(slot, 48000 + i) || !audio.play_slot(slot, true)) {
      return state.SkipWithError("a sound would not play");
    }
  }
  for (auto _ : state) {
    // 50 blocks of 20 ms make the 1000 ms of a round.
    for (int block = 0; block < 50; ++block) audio.output()->advance(20);
  }
}
BENCHMARK(mix_32_resampled_sounds)->Unit(benchmark::kMillisecond);

Bytes half_a_minute(std::string_view encoder) {
  return encoded(encoder, wave_file(30 * kWaveRate, 2, two_tones));
}

void load(benchmark::State& state, std::string_view encoder) {
  const Bytes file = half_a_minute(encoder);
  HoldBudget budget;
  for (auto _ : state) benchmark::DoNotOptimize(decode_audio(file, budget).value());
}

// The yardstick: the same decoding, with the samples thrown away.
void decode_only(benchmark::State& state, std::string_view encoder) {
  const Bytes file = half_a_minute(encoder);
  StereoFrames chunk;
  for (auto _ : state) {
    // A reader is used up by one pass to the end, so each round opens its own.
    const auto reader = open_sound_reader(file).value();
    while (reader->append_chunk(chunk).value()) chunk.clear();
  }
}

BENCHMARK_CAPTURE(load, ogg, kOggEncoder)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode_only, ogg, kOggEncoder)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, flac, kFlacEncoder)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode_only, flac, kFlacEncoder)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, mp3, kMp3Encoder)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode_only, mp3, kMp3Encoder)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tova::test
