#include "codec/asf/asf_audio_player.h"

#include <cmath>

#include "support/asf_file.h"
#include "support/media.h"
#include "support/results.h"

namespace tova::test {
namespace {

using testing::HasSubstr;

// One frame that holds a single escaped line, split over two packets.
AsfFile one_line_file() {
  AsfFile file{
      .audio_streams = {{1, kWma2FormatTag, 1, 44100, 64000, 16, 16, from_hex("000000000100")}}};
  file.add_packet({{from_hex("E3 00 00 00 78 0C"), 0, 0, 16}});
  file.add_packet({{from_hex("00 14 5E 00 00 00 00 00 00 00"), 0, 6, 16}});
  return file;
}

TEST(AsfAudioPlayer, GivesFramesThenTheFlushThenTheEnd) {
  const Bytes file = one_line_file().bytes();
  AsfAudioPlayer player = open_asf_audio(file).value();

  const auto frame = player.next_samples().value().value().audio.samples;
  ASSERT_EQ(frame.size(), 2048U);
  EXPECT_NEAR(frame[1024], 0.0168, 0.001);
  EXPECT_NEAR(frame[2047], 0.5225, 0.001);
  const auto tail = player.next_samples().value().value().audio.samples;
  ASSERT_EQ(tail.size(), 2048U);
  EXPECT_NEAR(tail[0], 0.5560, 0.001);
  EXPECT_NEAR(tail[1024], 0.5390, 0.001);
  EXPECT_FALSE(player.next_samples().value());
  EXPECT_FALSE(player.next_samples().value());
}

TEST(AsfAudioPlayer, NamesAnAbsentTableAndGoesOn) {
  AsfFile low_rate = one_line_file();
  low_rate.audio_streams[0].bit_rate = 30000;
  const Bytes file = low_rate.bytes();
  AsfAudioPlayer player = open_asf_audio(file).value();
  EXPECT_EQ(error_of(player.next_samples()),
            "Unsupported feature: WMA tag=0x0161 block_align=16 media_object_len=16 pts_ms=0: "
            "this build lacks the WMA low-rate spectral code table");
  EXPECT_TRUE(player.next_samples().value());
}

// A header states how long the whole file lasts, and the flush adds a frame. The second file's
// sound starts 387 ms in, and ends a little before its video does.
TEST(AsfAudioPlayer, DecodesRealSilenceToItsLength) {
  for (const auto& [name, ends_early_ms] :
       {std::pair{"wmapro-silence.wma", 0}, {"unsupported-video.asf", 112}}) {
    SCOPED_TRACE(name);
    MEDIA_OR_SKIP(file, name);
    AsfAudioPlayer player = open_asf_audio(file).value();
    std::optional<double> end_ms;
    double flush_ms = 0;
    while (const auto chunk = player.next_samples().value()) {
      const std::vector<float>& samples = chunk->audio.samples;
      EXPECT_EQ(samples, std::vector<float>(samples.size()));
      end_ms = end_ms.value_or(chunk->audio.pts) + flush_ms;
      flush_ms =
          1000.0 * static_cast<double>(samples.size()) / player.channels() / player.sample_rate();
    }
    EXPECT_NEAR(end_ms.value() + ends_early_ms,
                static_cast<double>(parse_asf_header(file)->duration_ms.value()), 1);
  }
}

// One wrong codeword loses a frame's place in its bits. Noise has no less energy in the steps from
// sample to sample than twice its own, and frames that do not join make those steps peak at
// borders.
TEST(AsfAudioPlayer, DecodesRealSoundToItsLengthWithoutClicks) {
  constexpr size_t kShortestFrame = 512;
  for (const char* name :
       {"wma2-mono-16k.wma", "wmv3-intro.wmv", "wmv3-numbers.wmv", "wmv1-160x120.wmv",
        "wmv1-176x144.wmv", "wma1-with-unsupported-video.asf"}) {
    SCOPED_TRACE(name);
    MEDIA_OR_SKIP(file, name);
    AsfAudioPlayer player = open_asf_audio(file).value();
    size_t count = 0;
    double energy = 0, step_energy = 0, border_step_energy = 0, last = 0;
    while (const auto chunk = player.next_samples().value()) {
      for (const double sample : chunk->audio.samples) {
        const double step = sample - std::exchange(last, sample);
        energy += sample * sample;
        step_energy += step * step;
        if (count++ % kShortestFrame == 0) border_step_energy += step * step;
      }
    }
    const double stated = static_cast<double>(parse_asf_header(file)->duration_ms.value()) *
                          player.sample_rate() / 1000;
    EXPECT_NEAR(static_cast<double>(count), stated, stated / 100 + kShortestFrame);
    EXPECT_LT(step_energy, energy);
    EXPECT_LT(border_step_energy * kShortestFrame, 2 * step_energy);
  }
}

// A wrong codeword that keeps the bits in step still misplaces or misjudges the values it stands
// for. The loudness of each half minute is the one that was heard to be clean music.
TEST(AsfAudioPlayer, KeepsTheLoudnessOfARealRecording) {
  MEDIA_OR_SKIP(file, "wma2-mono-16k.wma");
  AsfAudioPlayer player = open_asf_audio(file).value();
  const size_t window = 30 * player.sample_rate();
  std::vector<double> energies(1);
  size_t count = 0;
  while (const auto chunk = player.next_samples().value()) {
    for (const double sample : chunk->audio.samples) {
      if (count++ % window == 0 && count > 1) energies.push_back(0);
      energies.back() += sample * sample;
    }
  }
  const std::vector<double> expected = {0.133663, 0.145142, 0.140759, 0.147291, 0.139637,
                                        0.128595, 0.138316, 0.148014, 0.156506, 0.00201879};
  ASSERT_EQ(energies.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(std::sqrt(energies[i] / static_cast<double>(window)), expected[i],
                expected[i] * 1e-4)
        << i;
  }
}

// Every packet gets through its block header and its envelopes, as far as the spectral values.
// The silent file codes a single block, and the rest of it is silent.
TEST(AsfAudioPlayer, RefusesRealStereoOnlyForItsSpectralCode) {
  for (const char* name :
       {"wma2-64k.wma", "wma2-176k.wma", "truncated.wma", "wmv3-stereo.wmv", "wma2-silence.wma"}) {
    SCOPED_TRACE(name);
    MEDIA_OR_SKIP(file, name);
    AsfAudioPlayer player = open_asf_audio(file).value();
    const bool silent = std::string_view(name) == "wma2-silence.wma";
    int refusals = 0;
    for (auto chunk = player.next_samples(); !chunk || *chunk; chunk = player.next_samples()) {
      if (chunk) {
        const std::vector<float>& samples = (*chunk)->audio.samples;
        if (silent) {
          EXPECT_EQ(samples, std::vector<float>(samples.size()));
        }
        continue;
      }
      ASSERT_THAT(error_of(chunk), HasSubstr("spectral code table"));
      ++refusals;
    }
    EXPECT_GT(refusals, 0);
  }
  MEDIA_OR_SKIP(lossless, "unsupported-lossless.wma");
  EXPECT_THAT(error_of(open_asf_audio(lossless)), HasSubstr("No supported WMA"));
}

}  // namespace
}  // namespace tova::test
