// The road of a click, a key and a turn of the wheel through the real program.
#include <gmock/gmock.h>

#include <cstdio>

#include "harness/script_reports.h"
#include "harness/short_story.h"
#include "support/patterns.h"

namespace tova::test {
namespace {

using gamekit::Point;
using gamekit::ScriptBuilder;
using testing::HasSubstr;

constexpr u32 kNoName = 0x0FFFFFFF;
constexpr Rgba kWhite{255, 255, 255, 255};

// The qualified name is needed: inside the unnamed namespace a bare reports would find this
// overload, which hides the one that takes a log.
std::string reports(const ProgramRun& run) { return test::reports(run.log); }

// Both ends are included, and each frame gets its own option because an injected key lasts one
// frame: 20 to 30 gives eleven. The leading space lets the result be appended to other options; a
// last frame before the first gives an empty string.
std::string held(std::string_view key, int first_frame, int last_frame) {
  std::string options;
  for (int frame = first_frame; frame <= last_frame; ++frame) {
    options += fmt::format(" --key {}:{}", frame, key);
  }
  return options;
}

TEST(Interaction, AButtonRunsItsPointAndReturnsToTheWaitItInterrupted) {
  TestGame game;
  ScriptBuilder& s = game.script;
  const Point clicked = s.point();
  s.call("btn_init", {kNoName, kNoName, 1});
  s.call("btn_set", {1, 0, 0, clicked, "bk_white", 3, 1});
  // The vertical position comes first: this puts the top left corner at x=100, y=50.
  s.call("btn_set_pos", {50, 100, 3, 1});
  s.call("wait", {1, -1});
  report(s, 99);
  // Keeps the script from running on into the body of the point placed next.
  s.idle();
  s.place(clicked);
  report(s, s.call("btn_get_push", {1}));
  s.ret();

  const ProgramRun run = game.play(
      "--frames 44 --trace-buttons --click 3:120,60 --click-when-hit 20:387,145 --click 35:388,60" +
      game.dump(2));
  // The button covers x 100 to 387 and y 50 to 145. The clicks at 120,60 and at its last pixel
  // 387,145 each report index 3 and return to the same wait; the one at 388,60 misses by a pixel,
  // ends the wait and lets 99 through.
  EXPECT_EQ(reports(run), "3 3 99");
  EXPECT_THAT(run.log,
              HasSubstr("[trace-button] btn_set group=1 index=3 name=bk_white "
                        "asset=bk_white size=288x96 solid entry_flag=1 gosub_point=Some(1)"));
  // The press must be queued within the frame it arrives in: the line right after the queued one
  // already belongs to frame 4.
  EXPECT_THAT(run.log, ContainsPattern(
                           "pending group=1 index=3 release=false pos=.120,60.\n"
                           "[^\n]*frame=3 [\\s\\S]*queued gosub for group=1 index=3 -> point.1.\n"
                           "[^\n]*frame=4 "));
  const RgbaImage frame = game.dumped(2);
  EXPECT_EQ(rgba_at(frame, 100, 50), kWhite);
  EXPECT_EQ(rgba_at(frame, 387, 145), kWhite);
  EXPECT_NE(rgba_at(frame, 388, 145), kWhite);
}

TEST(Interaction, AShortcutFiresUntilItsKeyIsMasked) {
  TestGame game;
  ScriptBuilder& s = game.script;
  const Point wheel = s.point();
  const Point key = s.point();
  s.call("system_btn_set", {0, wheel, 1});
  s.call("system_btn_set", {0, key, 8});
  s.forever([&] {
    s.call(gamekit::kNextFrame);
    s.when(s.call("get_async_key", {0x74}), [&] { report(s, 0x74); });
  });
  s.place(wheel);
  report(s, 1);
  s.ret();
  s.place(key);
  report(s, 8);
  // Run by the shortcut's own first firing, so F5 can report 8 only once.
  s.call("key_canncel", {0, 0x8000});
  s.ret();

  const ProgramRun run = game.play("--frames 40 --wheel 3:1 --key 10:F5" + held("F5", 20, 30));
  // 0x74 is the virtual key code of F5, 116 in decimal. The mask stops the shortcut but not
  // get_async_key, so the second stretch of F5 adds 116 without another 8.
  EXPECT_THAT(reports(run), MatchesPattern("1 8( 116)+"));
  EXPECT_THAT(
      run.log,
      HasSubstr("[trace-system-button] shortcut slot=8 -> queued gosub point[2] pos=(0,0)"));
}

// Ctrl hurries what takes time, but a click wait is the player's: only a click, the wheel or skip
// mode ends it. A game that reads on under Ctrl asks for the key itself (the story below does).
TEST(Interaction, HoldingCtrlHurriesALineButLeavesItsClickToThePlayer) {
  TestGame game;
  ScriptBuilder& s = game.script;
  s.call("text_init", {0, 0, 0, 0, 100, 500, 100, 8});
  s.call("text_set_speed", {100});
  s.call("wait_time_push");
  s.call("text", {0, "A line that nobody has read yet", kNoName, kNoName});
  report(s, s.call("wait_time_pop"));
  s.call("wait_time_push");
  s.call("wait", {1, 300});  // a click, or 300 ms
  report(s, s.call("wait_time_pop"));
  s.call("wait", {1, -1});  // a click
  report(s, 3);
  s.idle();

  // Shift is no substitute for the click: the script stays at its first line and reports nothing.
  EXPECT_EQ(reports(game.play("--frames 12 --key 3:Shift")), "");
  const ProgramRun run =
      game.play("--frames 120 --trace-text" + held("Control", 2, 120) + " --click 60:5,5");
  EXPECT_THAT(run.log, HasSubstr("reveal completed by input/fast-forward click_push=false "
                                 "fast_forward=true advance_wait=false"));
  const std::string told = reports(run);
  int line_ms = 0, wait_ms = 0, last = 0;
  // Exactly two numbers must be read. A third would be the 3 after the endless wait, which held
  // Ctrl must not end.
  ASSERT_EQ(std::sscanf(told.c_str(), "%d %d %d", &line_ms, &wait_ms, &last), 2) << told;
  EXPECT_GT(line_ms, 50 * 16) << "the line waits for the click of frame 60";
  EXPECT_GE(wait_ms, 300) << "the wait waits for its time";
  EXPECT_LT(wait_ms, 400);
}

// Held Ctrl reads on from the line after the one that it finds waiting, which waits for its press.
TEST(Interaction, AStoryIsPlayedThrough) {
  ShortStory story;
  // The dumps of frames 4, 19, 54, 69 and 84 each fall one frame before the next input, so each
  // shows the settled result of the one before: the wheel opens the backlog and Escape closes it.
  const ProgramRun run = story.play(
      "--frames 180 --click 5:250,10 --click 20:5,170 --click 35:143,20 --wheel 55:1 "
      "--key 70:Escape --key 85:Space --click 100:55,95 --key 115:ArrowDown --key 120:Enter" +
      held("Control", 150, 180) + " --key 155:Space" + story.dump(4) + story.dump(19) +
      story.dump(54) + story.dump(69) + story.dump(84));
  EXPECT_EQ(reports(run), "70 1 123 80 2 11 20 3 4 5");
  EXPECT_EQ(rgba_at(story.dumped(4), 280, 20), story.kIdle);
  EXPECT_EQ(rgba_at(story.dumped(19), 280, 20), story.kHovered);
  EXPECT_FALSE(story.shows_backlog(story.dumped(54)));
  EXPECT_TRUE(story.shows_backlog(story.dumped(69)));
  EXPECT_FALSE(story.shows_backlog(story.dumped(84)));
}

TEST(Interaction, ASliderReportsWhereItWasClicked) {
  TestGame game;
  ScriptBuilder& s = game.script;
  game.folder.write_png("knob", gamekit::flat_image(20, 20, 0xFF0000FF));
  const Point drag = s.point();
  s.call("btn_set", {1, 0, 0, drag, "bk_white", 1, 1});
  s.call("btn_set", {1, 0, 0, drag, "knob", 2, 1});
  s.call("btn_set_pos", {50, 100, -1, 1});
  s.idle();
  s.place(drag);
  s.call("btn_slider_begin", {2, 1});
  report(s, s.call("btn_slider_get", {1, 0, 200, 2, 1}));
  report(s, s.call("btn_slide_end", {2, 1}));
  s.ret();

  EXPECT_EQ(reports(game.play("--frames 12 --click 3:211,60" + game.dump(12))), "102 -1");
  // The reported 102 is also the knob's offset: its left edge is drawn at 100 + 102 = 202, so 201
  // still shows the white track.
  EXPECT_EQ(rgba_at(game.dumped(12), 201, 60), kWhite);
  EXPECT_EQ(rgba_at(game.dumped(12), 202, 60), (Rgba{0, 0, 255, 255}));
}

TEST(Interaction, AChoiceBranchesByKeysAndByMouse) {
  TestGame game;
  ScriptBuilder& s = game.script;
  const Point branches[] = {s.point(), s.point()};
  game.folder.write_png("bar", gamekit::flat_image(300, 50, 0xFFFFFFFF));
  s.call("select_init", {0, 0xFF0000, 0xFFFFFF, "bar"});
  s.call("select", {0});
  s.call("select_set", {0, 3, 100, 200, branches[0], "Stay at home"});
  s.call("select_set", {0, 3, 200, 200, branches[1], "Go to the sea"});
  s.call("select_commit");
  u32 last_address = 0;
  for (const Point branch : branches) {
    s.place(branch);
    // Taken before the branch emits anything, so after the loop it holds the entry address of the
    // second branch, which the trace must name as pc.
    last_address = s.address();
    report(s, branch);
    report(s, s.call("get_select_push_key"));
    s.idle();
  }

  const ProgramRun keys =
      game.play("--frames 12 --key 3:ArrowDown --key 5:ArrowDown --key 8:Enter" + game.dump(7) +
                game.dump(12));
  EXPECT_EQ(reports(keys), "2 1");
  EXPECT_THAT(keys.log, HasSubstr(fmt::format("[trace-select] selected index=1 point=2 pc=0x{:08X}",
                                              last_address)));
  // Positions are given vertical first, so the entries lie at 200,100 and 200,200. After two
  // ArrowDown presses the second is selected and its white bar shows red.
  EXPECT_EQ(rgba_at(game.dumped(7), 200, 100), kWhite);
  EXPECT_EQ(rgba_at(game.dumped(7), 200, 200), (Rgba{255, 0, 0, 255}));
  const RgbaImage after = game.dumped(12);
  // Once the choice is made both bars are gone, leaving the same colour as the empty corner.
  EXPECT_EQ(rgba_at(after, 200, 100), rgba_at(after, 0, 0));
  EXPECT_EQ(rgba_at(after, 200, 200), rgba_at(after, 0, 0));

  // The click at 210,50 lies above both entries and must choose nothing; the one at 210,110 takes
  // the first, which reports point 1 and index 0.
  EXPECT_EQ(reports(game.play("--frames 12 --click 3:210,50 --click 6:210,110")), "1 0");
}

}  // namespace
}  // namespace tova::test
