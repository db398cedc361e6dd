#include <gmock/gmock.h>

#include "codec/wma/wma_decoder.h"
#include "harness/test_game.h"
#include "support/asf_file.h"

namespace tova::test {
namespace {

using testing::HasSubstr;
using testing::Not;

ProgramRun play_as_music(std::string_view frame) {
  AsfFile file{
      .audio_streams = {{1, kWma2FormatTag, 1, 44100, 64000, 5, 16, from_hex("000000000100")}}};
  file.add_packet({{from_hex(frame)}});
  TestGame game;
  game.folder.write("theme.wma", file.bytes());
  game.script.call("bgm_play", {0, 0, 0, 0, 0, "theme", 0});
  game.script.end();
  return game.play("--frames 5");
}

TEST(WmaPlay, SilencePlaysAsMusic) {
  const ProgramRun run = play_as_music("00 00 00 00 00");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.log, HasSubstr("play handle="));
}

TEST(WmaPlay, TheGameGoesOnWithoutMusicThatNeedsAnAbsentTable) {
  const ProgramRun run = play_as_music("E3 00 00 00 78");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.log, HasSubstr("lacks the WMA high-rate spectral code table"));
  EXPECT_THAT(run.log, Not(HasSubstr("play handle=")));
}

}  // namespace
}  // namespace tova::test
