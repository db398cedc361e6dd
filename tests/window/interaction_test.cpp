// A story played with a real mouse and keyboard, in a window larger than the game's screen.
#include <gmock/gmock.h>

#include "harness/script_reports.h"
#include "harness/short_story.h"
#include "harness/virtual_display.h"

namespace tova::test {
namespace {

// The window shows each of the game's pixels two and a half times as large.
constexpr u32 in_window(u32 logical) { return logical * 5 / 2 + 1; }

class WindowInteraction : public testing::Test {
 protected:
  // The game's time passes in frames, and so does the player's: however busy the machine, the
  // input has arrived and every lock that it armed has run out before the next comes.
  void act(const std::string& xdotool_command) {
    display.xdotool(xdotool_command);
    let_frames_pass();
  }
  void let_frames_pass() { ASSERT_TRUE(window.lets_frames_pass(20)); }

  void point_at(u32 x, u32 y) { act(fmt::format("mousemove {} {}", in_window(x), in_window(y))); }
  bool shows(u32 x, u32 y, Rgba color) { return display.shows(in_window(x), in_window(y), color); }
  std::string reported() { return reports(window.output().log); }

  const VirtualDisplay display{{800, 450}};
  ShortStory story;
  GameWindow window{display, story, "--width 800 --trace-input", "QEL_RENDERER=software"};
};

TEST_F(WindowInteraction, PlaysAStoryThrough) {
  let_frames_pass();
  ASSERT_TRUE(shows(280, 20, story.kIdle));
  point_at(309, 29);
  ASSERT_TRUE(shows(280, 20, story.kHovered));
  point_at(310, 29);
  ASSERT_TRUE(shows(280, 20, story.kIdle));

  // The button's click is not the line's, and the line still waits for one afterwards.
  point_at(250, 10);
  act("click 1");
  ASSERT_EQ(reported(), "70");
  point_at(5, 170);
  act("click 1");
  ASSERT_EQ(reported(), "70 1");

  point_at(20, 20);
  act("mousedown 1");
  point_at(143, 100);
  ASSERT_TRUE(shows(143, 20, story.kKnob));
  ASSERT_EQ(reported(), "70 1");
  act("mouseup 1");
  point_at(5, 170);
  ASSERT_EQ(reported(), "70 1 123");

  ASSERT_FALSE(story.shows_backlog(display.screenshot()));
  act("click 4");
  ASSERT_TRUE(eventually([&] { return story.shows_backlog(display.screenshot()); }));
  act("key Escape");
  ASSERT_TRUE(eventually([&] { return !story.shows_backlog(display.screenshot()); }));
  act("key space");
  ASSERT_EQ(reported(), "70 1 123 80 2");

  point_at(55, 95);
  ASSERT_TRUE(shows(55, 95, story.kOptionHovered));
  act("click 1");
  act("key Down");  // the keys lead, though the cursor rests on the other option
  ASSERT_TRUE(shows(55, 55, story.kOptionHovered));
  act("key Return");
  ASSERT_EQ(reported(), "70 1 123 80 2 11 20");

  // Ctrl reads on from the line after the one that waits for this press.
  act("keydown Control_L");
  act("key space");
  EXPECT_TRUE(eventually([&] { return reported() == "70 1 123 80 2 11 20 3 4 5"; })) << reported();
  EXPECT_EQ(window.close().exit_code, 0);
}

}  // namespace
}  // namespace tova::test
