// What a player who started the game from a desktop is told when something fails: in a message box,
// whose text the log gives, as the tests run with none (QEL_MESSAGE_BOX=off).
#include <gmock/gmock.h>

#include "harness/virtual_display.h"
#include "save/slot_file.h"

namespace tova::test {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr std::string_view kBox = "[message-box] ";
constexpr Rgba kWhite{255, 255, 255, 255};

// Once, in the words that a headless run ends with; the window stays until the player closes it,
// and the exit status says that the game did not end as it should.
TEST(Notices, AScriptThatStopsInAWindowIsToldOfOnceAndTheWindowStays) {
  const VirtualDisplay display({640, 360});
  TestGame game;
  game.script.call("sp_set_ex", {0, 0, 0, 1, "#FF0000"});
  game.script.call("wait", {0, 100});
  game.script.word(0xDEADBEEF);
  const std::string told =
      "[message-box] The game cannot go on: the script stopped at 0x00000060 in Script.src on a "
      "fault: ";
  GameWindow window(display, game, "--width 640 --trace-input");
  ASSERT_TRUE(window.prints(told)) << window.output().log;
  ASSERT_TRUE(window.lets_frames_pass(30));
  EXPECT_TRUE(display.shows(10, 10, {255, 0, 0, 255}));
  const ProgramRun run = window.close();
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(window.count(kBox), 1U) << run.log;
  EXPECT_THAT(run.log, HasSubstr("Error: the script stopped"));

  TestGame headless;
  headless.script.word(0xDEADBEEF);
  EXPECT_THAT(headless.play("--frames 3").log, Not(HasSubstr(kBox)));
}

// Saves in every frame into a folder that a file is in the way of: the player is told once that
// saves fail, and when the game is closed which are lost.
TEST(Notices, SavesThatCannotBeWrittenAreToldOfOnceAndThoseLostWhenTheGameEnds) {
  const VirtualDisplay display({640, 360});
  TestGame game;
  game.folder.write("save", "a file where the folder would be");
  game.script.call("savepoint", {0});
  game.script.forever([&] {
    game.script.call("save", {1, 3});
    game.script.call(gamekit::kNextFrame);
  });
  GameWindow window(display, game, "--width 640 --trace-input", "QEL_LOG=info");
  const std::string folder = (game.folder.root() / "save").string();
  ASSERT_TRUE(window.prints(fmt::format("{}The game cannot save into {}: ", kBox, folder)))
      << window.output().log;
  ASSERT_TRUE(window.lets_frames_pass(60));
  const ProgramRun run = window.close();
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.log, HasSubstr("Error: a save was lost\n"));
  EXPECT_THAT(run.log, HasSubstr("; the saves are kept until the game ends"));
  EXPECT_THAT(run.log,
              HasSubstr(fmt::format("{}1 save could not be written into {}: ", kBox, folder)));
  EXPECT_THAT(run.log, HasSubstr("; it is lost: save003.dat"));
  EXPECT_EQ(window.count(kBox), 2U) << run.log;
  // At the level that the log shows by default, nothing else is said of it.
  EXPECT_EQ(window.count(" error] "), 2U) << run.log;
}

// Where the system can show no box, as on an X display without the fonts that its box draws with,
// the text stands over the game's picture, which holds the game as a box would, until the player
// goes on; the failure is told at the level of what it failed to show.
TEST(Notices, AreShownInTheGamesWindowWhereNoBoxCanBe) {
  const VirtualDisplay display({640, 360}, "-fp built-ins");
  TestGame game;
  game.script.call("sp_set_ex", {0, 0, 0, 1, "#FF0000"});
  game.script.call("wait", {0, 100});
  game.script.word(0xDEADBEEF);
  GameWindow window(display, game, "--width 640 --trace-input",
                    "QEL_MESSAGE_BOX=on QEL_RENDERER=software");
  ASSERT_TRUE(window.prints(" error] qel_vm::app: cannot show a message box: "))
      << window.output().log;
  constexpr Rgba kDimmedRed{127, 0, 0, 255};
  ASSERT_TRUE(display.shows(5, 5, kDimmedRed));
  const RgbaImage shown = display.screenshot();
  size_t text_pixels = 0;
  for (u32 y = 0; y < shown.height; ++y) {
    for (u32 x = 0; x < shown.width; ++x) text_pixels += rgba_at(shown, x, y) == kWhite;
  }
  EXPECT_GT(text_pixels, 100U) << "no text on the panel";
  const u64 held_at = window.frame();
  display.xdotool("sleep 0.3");
  EXPECT_EQ(window.frame(), held_at);

  display.xdotool("mousemove 320 180 click 1");
  EXPECT_TRUE(display.shows(5, 5, {255, 0, 0, 255}));
  EXPECT_TRUE(window.lets_frames_pass(3));
  const ProgramRun run = window.close();
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(window.count(kBox), 1U) << run.log;
}

// So is what the game tells as it ends, in the window that is closing, before it goes.
TEST(Notices, WhatAGameTellsAsItEndsIsShownInItsWindowWhereNoBoxCanBe) {
  const VirtualDisplay display({640, 360}, "-fp built-ins");
  TestGame game;
  game.folder.write("save", "a file where the folder would be");
  game.script.call("sp_set_ex", {0, 0, 0, 1, "#FF0000"});
  game.script.call("savepoint", {0});
  game.script.call("save", {1, 3});
  game.script.call("wait", {0, 300});
  game.script.end();
  // No program on the way shows a box in the window's place.
  GameWindow window(display, game, "--width 640 --trace-input",
                    "QEL_MESSAGE_BOX=on QEL_RENDERER=software PATH=/nonexistent");
  ASSERT_TRUE(window.prints("cannot show a message box: ")) << window.output().log;
  display.xdotool("mousemove 320 180 click 1");
  ASSERT_TRUE(window.prints("[message-box] 1 save could not be written")) << window.output().log;
  ASSERT_TRUE(window.prints("cannot show a message box: ", 2)) << window.output().log;
  EXPECT_TRUE(display.shows(5, 5, {127, 0, 0, 255}));
  display.xdotool("key Return");
  const ProgramRun run = window.close(0);
  EXPECT_EQ(run.exit_code, 1) << run.log;
}

}  // namespace
}  // namespace tova::test
