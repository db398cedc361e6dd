#include <gmock/gmock.h>

#include "codec/wma/wma_decoder.h"
#include "harness/test_game.h"
#include "support/asf_file.h"
#include "support/media.h"

namespace tova::test {
namespace {

using testing::HasSubstr;

// One frame of one low tone. The bit rate chooses the spectral code.
ProgramRun play_as_music(TestGame& game, u32 bit_rate) {
  AsfFile file{
      .audio_streams = {{1, kWma2FormatTag, 1, 44100, bit_rate, 16, 16, from_hex("000000000100")}}};
  file.add_packet({{from_hex("E3 00 00 00 78 0C 00 14 5E 00 00 00 00 00 00 00")}});
  game.folder.write("theme.wma", file.bytes());
  game.script.call("bgm_play", {0, 0, 0, 0, 0, "theme", 0});
  game.script.call("wait", {0, 500});
  game.script.end();
  return game.play_aloud(game.recorder());
}

TEST(WmaPlay, MusicReachesTheDevice) {
  TestGame game;
  const ProgramRun run = play_as_music(game, 64000);
  ASSERT_EQ(run.exit_code, 0) << run.log;
  EXPECT_GT(game.recorded_peak(), 0.1);
}

TEST(WmaPlay, TheGameGoesOnWithoutMusicThatNeedsAnAbsentTable) {
  TestGame game;
  const ProgramRun run = play_as_music(game, 30000);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.log, HasSubstr("lacks the WMA low-rate spectral code table"));
  EXPECT_EQ(game.recorded_peak(), 0);
}

// The recording is quiet for its first half second, and peaks at 0.573 before its first second
// ends.
TEST(WmaPlay, ARealRecordingReachesTheDeviceAsItSounds) {
  MEDIA_OR_SKIP(file, "wma2-mono-16k.wma");
  TestGame game;
  game.folder.write("theme.wma", file);
  game.script.call("bgm_play", {0, 0, 0, 0, 0, "theme", 0});
  game.script.call("wait", {0, 1500});
  game.script.end();
  const ProgramRun run = game.play_aloud(game.recorder());
  ASSERT_EQ(run.exit_code, 0) << run.log;
  EXPECT_NEAR(game.recorded_peak(), 0.573, 0.03);
}

}  // namespace
}  // namespace tova::test
