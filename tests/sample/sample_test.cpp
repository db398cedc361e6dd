// The sample game, played through the real program as a player would.
#include <gmock/gmock.h>

#include <regex>

#include "harness/sample_game.h"
#include "save/slot_file.h"
#include "support/results.h"
#ifndef _WIN32
#include "harness/virtual_display.h"
#endif

namespace tova::test {
namespace {

using testing::HasSubstr;
using testing::Not;

#ifdef _WIN32
constexpr const char* kNoWindow =
    "the window's X server is a Unix program, which a Windows program cannot wait for";
#endif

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
  EXPECT_THAT(run.out, HasSubstr("the script has ended"));
}

TEST(Sample, PlaysToBothEndingsHeadless) { expect_both_endings(SampleGame().play(both_endings())); }

class SampleInAWindow : public testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Presenters, SampleInAWindow,
                         testing::Values("QEL_RENDERER=opengl", "QEL_RENDERER=software"));

TEST_P(SampleInAWindow, PlaysToBothEndings) {
#ifdef _WIN32
  GTEST_SKIP() << kNoWindow;
#else
  const VirtualDisplay display({640, 360});
  SampleGame game;
  const ProgramRun run = play_in_window(display, game, "--width 640 " + both_endings(), GetParam());
  expect_both_endings(run);
  EXPECT_EQ(told(run, "drawing with"), GetParam() == "QEL_RENDERER=opengl");
#endif
}

// Skip passes only the lines read before, in this run or in one before it: the game keeps them at
// the choice, where a player may well stop.
TEST(Sample, ReadsOnByItselfToTheChoiceOnAutoAndOnSkipOverWhatWasRead) {
  SampleGame game;
  const auto reads_to_the_choice = [&](Vec2i button, int frames) {
    const ProgramRun run = game.play(fmt::format("--frames {}", frames) +
                                     press(1, SampleGame::kStart) + press(200, button));
    expect_clean(run);
    EXPECT_FALSE(told(run, "Ending")) << frames;
    return told(run, "There's a hand crank");
  };
  EXPECT_FALSE(reads_to_the_choice(SampleGame::kSkip, 600)) << "skip stops at a line not read";
  EXPECT_TRUE(reads_to_the_choice(SampleGame::kAuto, 9000));
  EXPECT_TRUE(reads_to_the_choice(SampleGame::kSkip, 600)) << "over the lines of the run before";
}

// What the player has read outlasts the run that saved, and the one that quit.
TEST(Sample, KeepsTheLinesReadAfterASaveAndOnQuitting) {
  SampleGame game;
  const Path lines_read = game.folder.root() / "save/tova_data/read_lines.bin";
  expect_clean(game.play("--frames 800" + press(1, SampleGame::kStart) +
                         keep_clicking(200, 260, SampleGame::kClimbTheTower) +
                         press(660, SampleGame::kSave) + click(700, SampleGame::kFirstSlot)));
  EXPECT_GT(files::file_size(lines_read).value_or(0), 16U) << "more ids than none";

  std::filesystem::remove_all(lines_read.parent_path());
  const ProgramRun run = game.play("--frames 200" + press(1, SampleGame::kQuit));
  expect_clean(run);
  EXPECT_THAT(run.out, HasSubstr("the script has ended"));
  EXPECT_TRUE(files::is_regular_file(lines_read));
}

// A save cut short still shows its picture, and choosing it tells the player that it cannot be
// read, where it would otherwise do nothing at all.
TEST(Sample, TheLoadScreenSaysWhenASaveCannotBeRead) {
  SampleGame game;
  expect_clean(game.play("--frames 800" + press(1, SampleGame::kStart) +
                         keep_clicking(200, 260, SampleGame::kClimbTheTower) +
                         press(660, SampleGame::kSave) + click(700, SampleGame::kFirstSlot)));
  const Path save = game.folder.root() / "save/save000.dat";
  const Bytes file = read_whole_file(save).value();
  const auto header = parse_native_save_header(file);
  ASSERT_TRUE(header);
  ASSERT_OK(replace_file(save, ByteSpan(file).first(header->payload_offset() + 100)));

  const ProgramRun run = game.play("--frames 400" + press(1, SampleGame::kContinue) +
                                   click(150, SampleGame::kFirstSlot) + game.dump(300));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(told(run, "load slot=0 file=true snapshot=false"));
  EXPECT_TRUE(told(run, "sptext slot=63")) << "the notice";
  EXPECT_THAT(run.out, Not(HasSubstr("the script has ended")));
}

// A second button of the bar, clicked in the frame that hands the first one's subroutine to the
// script, runs inside that screen. Were it to open the backlog there, leaving the backlog would
// take the save screen's Back and its keys with it, and hold the player in what is left for good.
TEST(Sample, ABarButtonClickedRightAfterAnotherOpensNoScreenOverItsScreen) {
  SampleGame game;
  const ProgramRun run = game.play("--frames 1200" + press(1, SampleGame::kStart) +
                                   keep_clicking(200, 260, SampleGame::kClimbTheTower) +
                                   click(660, SampleGame::kSave) + click(661, SampleGame::kLog) +
                                   " --wheel 760:-1" + click(860, SampleGame::kBack) +
                                   keep_clicking(900, 1000, SampleGame::kClimbTheTower));
  expect_clean(run);
  EXPECT_TRUE(told(run, "I came to see the light")) << "the story went on after Back";
  EXPECT_THAT(run.out, HasSubstr("the script waits for a click"));
}

// The story reads on while Ctrl is held, from the line after the one that waits when it goes down,
// and only then: once it is let go, the next line waits.
TEST(Sample, ReadsOnToTheChoiceWhileCtrlIsHeld) {
  for (const int let_go : {700, 230}) {
    std::string ctrl = " --key 205:Space";
    for (int frame = 200; frame < let_go; ++frame) ctrl += fmt::format(" --key {}:Control", frame);
    const ProgramRun run = SampleGame().play("--frames 700" + press(1, SampleGame::kStart) + ctrl);
    expect_clean(run);
    EXPECT_EQ(told(run, "There's a hand crank"), let_go == 700) << let_go;
    EXPECT_FALSE(told(run, "Ending")) << let_go;
  }
}

// Headless, or in a window with the presenter that the environment chooses.
class SampleShown : public testing::TestWithParam<std::string> {
 protected:
#ifdef _WIN32
  void SetUp() override {
    if (GetParam() != "headless") GTEST_SKIP() << kNoWindow;
  }
#endif

  ProgramRun play(const std::string& options) {
    if (GetParam() == "headless") return game.play(options);
#ifdef _WIN32
    return {};
#else
    const VirtualDisplay display;
    return play_in_window(display, game, options, GetParam());
#endif
  }

  SampleGame game;
};
INSTANTIATE_TEST_SUITE_P(HeadlessAndInAWindow, SampleShown,
                         testing::Values("headless", "QEL_RENDERER=opengl",
                                         "QEL_RENDERER=software"));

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
  for (size_t at = 0; (at = run.log.find("[trace-text] text args=", at)) != std::string::npos;
       ++at) {
    ++lines;
  }
  EXPECT_EQ(lines, 2U);
}

// The frame in which the script asked for the effect: the fade's first picture is its old one.
int frame_of(const ProgramRun& run, std::string_view effect) {
  const size_t asked = run.log.find(effect);
  if (asked == std::string::npos) return 0;
  constexpr std::string_view kFrame = "[trace-scene] frame=";
  const size_t frame = run.log.find(kFrame, asked);
  return frame == std::string::npos ? 0 : std::stoi(run.log.substr(frame + kFrame.size()));
}

// Halfway through a fade that starts in frame `first`, the picture lies between the last one
// before it and the one that it ends on.
void expect_a_fade(const TestGame& game, int first, int frames, std::string_view fade) {
  const RgbaImage before = game.dumped(first - 1);
  const RgbaImage during = game.dumped(first + frames / 2);
  const RgbaImage after = game.dumped(first + frames + 2);
  size_t changed = 0, between = 0;
  for (u32 y = 0; y < before.height; y += 8) {
    for (u32 x = 0; x < before.width; x += 8) {
      const Rgba a = rgba_at(before, x, y), m = rgba_at(during, x, y), b = rgba_at(after, x, y);
      for (size_t c = 0; c < 3; ++c) {
        if (std::abs(a[c] - b[c]) < 40) continue;
        ++changed;
        if (std::min(a[c], b[c]) + 10 < m[c] && m[c] + 10 < std::max(a[c], b[c])) ++between;
      }
    }
  }
  EXPECT_GT(changed, 1000U) << fade;
  EXPECT_GT(between, changed * 9 / 10) << fade;
}

std::string dumps_of_a_fade(const TestGame& game, int first, int frames) {
  return fmt::format(" --frames {}", first + frames + 5) + game.dump(first - 1) +
         game.dump(first + frames / 2) + game.dump(first + frames + 2);
}

TEST_P(SampleShown, TheTitleFadesIn) {
  const int first = frame_of(game.play("--frames 20 --trace-scene"), "duration_ms=800");
  ASSERT_GT(first, 1);
  expect_clean(play(dumps_of_a_fade(game, first, 50)));
  expect_a_fade(game, first, 50, "the title's");
}

TEST(Sample, DuskFadesToNightByKeyAndOnAuto) {
  std::string keys;
  for (int frame = 100; frame < 2000; frame += 23) keys += fmt::format(" --key {}:Space", frame);
  const std::string start = press(60, SampleGame::kStart);
  for (const auto& [how, options] :
       {std::pair{"by key", start + keys}, {"on auto", start + press(200, SampleGame::kAuto)}}) {
    SampleGame game;
    const int first =
        frame_of(game.play("--frames 3500 --trace-scene" + options), "duration_ms=1500");
    ASSERT_GT(first, 1) << how;
    expect_clean(game.play(options + dumps_of_a_fade(game, first, 94)));
    expect_a_fade(game, first, 94, how);
  }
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

// The Windows build is run through the command that the variable gives, such as Wine's.
TEST(Sample, DrawsTheSamePixelsInTheWindowsBuild) {
  const char* const windows_program = std::getenv("TOVA_WINDOWS_PROGRAM");
  if (windows_program == nullptr) {
    GTEST_SKIP() << "TOVA_WINDOWS_PROGRAM names no command that runs the Windows build";
  }
  const std::string options = "--frames 301 --click-when-hit 60:640,496";
  SampleGame here;
  expect_clean(here.play(options + here.dump(300)));
  SampleGame there;
  const std::string command = fmt::format("{} '{}' --headless {} {} >'{}' 2>&1", windows_program,
                                          there.folder.root().string(), options, there.dump(300),
                                          (there.temp / "log").string());
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const RgbaImage linux_frame = here.dumped(300);
  const RgbaImage windows_frame = there.dumped(300);
  EXPECT_EQ(windows_frame.width, linux_frame.width);
  EXPECT_EQ(windows_frame.height, linux_frame.height);
  EXPECT_TRUE(std::ranges::equal(windows_frame.pixels.view(), linux_frame.pixels.view()));
}

#ifndef _WIN32
// Where the display offers no OpenGL, the window that OpenGL could not have is given up and the
// software presenter's takes its place, in a window of its own.
TEST(Sample, PlaysInAWindowWithoutOpenGlInTheWindowsBuild) {
  const char* const windows_program = std::getenv("TOVA_WINDOWS_PROGRAM");
  if (windows_program == nullptr) {
    GTEST_SKIP() << "TOVA_WINDOWS_PROGRAM names no command that runs the Windows build";
  }
  // Wine draws the windows of a prefix on the display that its server started with, and the
  // server of the runs before, without a display, stays a while.
  std::smatch prefix;
  const std::string program = windows_program;
  if (std::regex_search(program, prefix, std::regex("WINEPREFIX=(\\S+)"))) {
    const std::string wait =
        fmt::format("WINEPREFIX={} /usr/lib/wine/wineserver64 -w", prefix[1].str());
    ASSERT_EQ(std::system(wait.c_str()), 0) << wait;
  }
  const VirtualDisplay display({1280, 720}, "-extension GLX");
  SampleGame game;
  const Path log = game.temp / "log";
  const std::string command = fmt::format(
      "DISPLAY={} QEL_LOG=info QEL_MESSAGE_BOX=off {} '{}' --frames 30 --no-audio "
      "{} >'{}' 2>&1",
      display.name(), windows_program, game.folder.root().string(), game.dump(30), log.string());
  const int status = std::system(command.c_str());
  const std::string printed(as_chars(read_whole_file(log).value_or(Bytes{})));
  EXPECT_EQ(status, 0) << printed;
  EXPECT_THAT(printed, HasSubstr("falling back to the software compositor"));
  EXPECT_THAT(printed, HasSubstr("[window-diagnostic] After 30 frames"));
  EXPECT_EQ(game.dumped(30).width, 1280U);
}
#endif

}  // namespace
}  // namespace tova::test
