// The sample game, played through the real program as a player would.
#include <gmock/gmock.h>

#include "harness/sample_game.h"
#include "harness/virtual_display.h"

namespace tova::test {
namespace {

using testing::HasSubstr;
using testing::Not;

std::string click(int frame, Vec2i at) {
  return fmt::format(" --click {}:{},{}", frame, at.x, at.y);
}

// As soon as the button is there, from this frame on.
std::string press(int frame, Vec2i button) {
  return fmt::format(" --click-when-hit {}:{},{}", frame, button.x, button.y);
}

std::string keep_clicking(int from, int to, Vec2i at) {
  std::string options;
  for (int frame = from; frame < to; frame += 10) options += click(frame, at);
  return options;
}

std::string both_endings() {
  return "--frames 3000" + press(1, SampleGame::kStart) +
         keep_clicking(100, 1000, SampleGame::kClimbTheTower) + press(1000, SampleGame::kStart) +
         keep_clicking(1100, 2000, SampleGame::kGoToTheBeach) + press(2000, SampleGame::kQuit);
}

void expect_clean(const ProgramRun& run) {
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.out, Not(HasSubstr("found no button")));
  for (const char* level : {" warn]", " warning]", " error]"}) {
    const size_t at = run.log.find(level);
    EXPECT_EQ(at, std::string::npos) << run.log.substr(at, 200);
  }
}

bool told(const ProgramRun& run, std::string_view line) {
  return run.log.find(line) != std::string::npos;
}

void expect_both_endings(const ProgramRun& run) {
  expect_clean(run);
  EXPECT_TRUE(told(run, "Ending 1 of 2"));
  EXPECT_TRUE(told(run, "Ending 2 of 2"));
  EXPECT_THAT(run.out, HasSubstr("status=halted"));
}

TEST(Sample, PlaysToBothEndingsHeadless) { expect_both_endings(SampleGame().play(both_endings())); }

class SampleInAWindow : public testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Presenters, SampleInAWindow, testing::Values("", "QEL_RENDERER=software"));

TEST_P(SampleInAWindow, PlaysToBothEndings) {
  const VirtualDisplay display({640, 360});
  SampleGame game;
  const ProgramRun run = play_in_window(display, game, "--width 640 " + both_endings(), GetParam());
  expect_both_endings(run);
  EXPECT_EQ(told(run, "drawing with"), GetParam().empty());
}

TEST(Sample, ReadsOnByItselfToTheChoiceOnAutoAndOnSkip) {
  for (const auto& [button, frames] :
       {std::pair{SampleGame::kAuto, 9000}, {SampleGame::kSkip, 600}}) {
    const ProgramRun run = SampleGame().play(fmt::format("--frames {}", frames) +
                                             press(1, SampleGame::kStart) + press(200, button));
    expect_clean(run);
    EXPECT_TRUE(told(run, "There's a hand crank")) << frames;
    EXPECT_FALSE(told(run, "Ending")) << frames;
  }
}

// Headless, or in a window with the presenter that the environment chooses.
class SampleShown : public testing::TestWithParam<std::string> {
 protected:
  ProgramRun play(const std::string& options) {
    if (GetParam() == "headless") return game.play(options);
    const VirtualDisplay display;
    return play_in_window(display, game, options, GetParam());
  }

  SampleGame game;
};
INSTANTIATE_TEST_SUITE_P(HeadlessAndInAWindow, SampleShown,
                         testing::Values("headless", "", "QEL_RENDERER=software"));

// The first line follows a change of scene, the second follows nothing.
TEST_P(SampleShown, APressDuringARevealCompletesTheLineAndTheNextOneTurnsThePage) {
  const ProgramRun run = play("--frames 320" + press(60, SampleGame::kStart) + " --key 140:Space" +
                              game.dump(146) + game.dump(200) + " --key 210:Space" +
                              click(230, SampleGame::kStart) + game.dump(236) + game.dump(300));
  expect_clean(run);
  const auto same = [&](int a, int b) {
    return std::ranges::equal(game.dumped(a).pixels.view(), game.dumped(b).pixels.view());
  };
  EXPECT_TRUE(same(146, 200)) << "the first line, whole and waiting";
  EXPECT_TRUE(same(236, 300)) << "the second line, whole and waiting";
  EXPECT_FALSE(same(146, 236));
  size_t lines = 0;
  for (size_t at = 0; (at = run.log.find("text_wait index=15", at)) != std::string::npos; ++at) {
    ++lines;
  }
  EXPECT_EQ(lines, 2U);
}

// The backlog of the new run is drawn as the first run drew it before saving.
TEST(Sample, ContinuesInANewRunWhereItWasSavedAndLeavesTheBacklogAsItWas) {
  SampleGame game;
  expect_clean(game.play("--frames 800" + press(1, SampleGame::kStart) +
                         keep_clicking(200, 260, SampleGame::kClimbTheTower) + game.dump(600) +
                         " --wheel 605:1 " + game.dump(640) + " --key 645:Escape " +
                         press(660, SampleGame::kSave) + click(700, SampleGame::kFirstSlot)));

  const ProgramRun run = game.play(
      "--frames 1600" + press(1, SampleGame::kContinue) + click(150, SampleGame::kFirstSlot) +
      game.dump(400) + " --wheel 410:1 " + game.dump(450) + " --key 460:Escape " + game.dump(700) +
      keep_clicking(710, 1600, SampleGame::kGoToTheBeach));
  expect_clean(run);
  const auto same = [&](int frame, int first_run_frame) {
    return std::ranges::equal(game.dumped(frame).pixels.view(),
                              game.dumped(first_run_frame).pixels.view());
  };
  EXPECT_TRUE(same(400, 600));
  EXPECT_TRUE(same(450, 640));
  EXPECT_FALSE(same(450, 600));
  EXPECT_TRUE(same(700, 600));
  EXPECT_TRUE(told(run, "Ending 2 of 2"));
}

}  // namespace
}  // namespace tova::test
