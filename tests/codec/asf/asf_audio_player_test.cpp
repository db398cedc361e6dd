#include "codec/asf/asf_audio_player.h"

#include "codec/wma/v12/wma12_decoder.h"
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
  constexpr u32 kEscapeAndEnd[] = {0b111100000001, 0b011110};  // the format's own two codewords
  constexpr u8 kLengths[] = {12, 6};
  wma12::CodeTables tables = wma12::built_in_tables();
  tables.spectral[2][0].vlc = WmaVlc::build(kEscapeAndEnd, kLengths).value();
  const Bytes file = one_line_file().bytes();
  const AsfHeader header = parse_asf_header(file).value();
  const AsfAudioStream& stream = header.audio_streams.at(0);
  AsfAudioPlayer player({file, header, 1}, stream, open_wma12_decoder(stream, tables).value());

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
  const Bytes file = one_line_file().bytes();
  AsfAudioPlayer player = open_asf_audio(file).value();
  EXPECT_EQ(error_of(player.next_samples()),
            "Unsupported feature: WMA tag=0x0161 block_align=16 media_object_len=16 pts_ms=0: "
            "this build lacks the WMA high-rate spectral code table");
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

// Every packet gets through its block header and its envelopes, as far as the spectral values.
TEST(AsfAudioPlayer, RefusesRealSoundOnlyForItsSpectralCode) {
  for (const char* name :
       {"wma2-64k.wma", "wma2-176k.wma", "wma2-mono-16k.wma", "truncated.wma", "wmv3-intro.wmv",
        "wmv3-stereo.wmv", "wma1-with-unsupported-video.asf"}) {
    SCOPED_TRACE(name);
    MEDIA_OR_SKIP(file, name);
    AsfAudioPlayer player = open_asf_audio(file).value();
    int refusals = 0;
    for (auto chunk = player.next_samples(); !chunk || *chunk; chunk = player.next_samples()) {
      if (chunk) continue;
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
