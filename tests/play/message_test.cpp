#include <gmock/gmock.h>

#include "harness/test_game.h"
#include "support/font_files.h"

namespace tova::test {
namespace {

TEST(PlayMessage, ALineIsRevealedInTheGamesOwnFont) {
  TestGame game;
  game.folder.write("default_font.dat", tiny_font());
  game.folder.write("SYSTEM.INI", "[font]\ndef_font_type=4\n");
  game.script.call("text_init", {0, 0, 0, 0, 100, 500, 100, 8});
  game.script.call("text_set_speed", {50});
  game.script.call("text", {0, game.script.text("AA", 7), kEmptyString, kEmptyString});
  const ProgramRun run = game.play("--trace-text" + game.dump(10) + game.dump(30));
  EXPECT_THAT(run.log, testing::HasSubstr("text args=[0, 16, 268435455, 268435455] reveal_ms=300"));
  EXPECT_THAT(run.log, testing::HasSubstr("text_draw_command_exists=true"));
  constexpr Rgba kInk{0, 0, 0, 255};
  EXPECT_EQ(rgba_at(game.dumped(10), 125, 501), kInk);
  EXPECT_NE(rgba_at(game.dumped(10), 129, 501), kInk);
  EXPECT_EQ(rgba_at(game.dumped(30), 129, 501), kInk);
}

}  // namespace
}  // namespace tova::test
