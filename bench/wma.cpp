// Decoding WMA 2 on one core.
#include <benchmark/benchmark.h>

#include <random>

#include "codec/asf/asf_audio_player.h"
#include "codec/wma/v12/wma12_decoder.h"
#include "support/bit_writer.h"
#include "support/media.h"
#include "support/wma_stand_in_tables.h"

namespace tova {
namespace {

constexpr u16 kPacketSize = 743;

Bytes full_packet() {
  std::mt19937 random(1);
  test::BitWriter bits;
  bits.put("1 11 0111011").put(0, 2 * 25);  // mid and side, the gain, flat envelopes
  for (const char* end_of_block : {"001", "000"}) {
    for (int value = 0; value < 730; ++value) bits.put(4 + random() % 12, 4);
    bits.put(end_of_block);
  }
  Bytes packet = bits.bytes();
  packet.resize(kPacketSize);
  return packet;
}

// 44.1 kHz, 128 kbit/s. The spectral code is a stand-in with shorter codewords than the format's,
// so a frame holds more values than a real one and each takes a single lookup.
void wma2_stereo(benchmark::State& state) {
  const AsfAudioStream stream{1,      kWma2FormatTag, 2,  44100,
                              128000, kPacketSize,    16, {0, 0, 0, 0, 1, 0}};
  const auto decoder = open_wma12_decoder(stream, test::stand_in_wma12_tables()).value();
  const Bytes packet = full_packet();
  for (auto _ : state) benchmark::DoNotOptimize(decoder->decode_packet(packet, 0).value());
  state.counters["real_time_factor"] = {2048.0 / 44100,
                                        benchmark::Counter::kIsIterationInvariantRate};
}
BENCHMARK(wma2_stereo);

// A real file with the format's own code, container included: 22 kHz, mono, 16 kbit/s.
void wma2_real_mono(benchmark::State& state) {
  const auto file = test::read_media("wma2-mono-16k.wma");
  if (!file) return state.SkipWithError("TOVA_MEDIA_DIR is not set");
  double seconds = 0;
  for (auto _ : state) {
    AsfAudioPlayer player = open_asf_audio(*file).value();
    while (const auto chunk = player.next_samples().value()) {
      seconds += static_cast<double>(chunk->audio.samples.size()) / player.sample_rate();
    }
  }
  state.counters["real_time_factor"] = {seconds, benchmark::Counter::kIsRate};
}
BENCHMARK(wma2_real_mono)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tova
