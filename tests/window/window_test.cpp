// The real program in a real window, with real input.
#include <gmock/gmock.h>

#include "harness/virtual_display.h"
#include "support/patterns.h"
#include "ui/input/key_bits.h"

namespace tova::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
const std::string kSoftware = "QEL_RENDERER=SoftWare";
const std::string kOpenGl = "QEL_RENDERER=OpenGL";

// 320 x 180: red on the left and blue on the right, which turns all red on a click.
struct TwoColourGame : TestGame {
  explicit TwoColourGame(bool stretched = false) {
    if (stretched) script.call("change_aspect_mode", {1});
    folder.write("SYSTEM.INI", "[graphics]\ndef_cg_width=320\ndef_cg_height=180\n");
    script.call("sp_set_ex", {0, 0, 0, 1, "#FF0000"});
    script.call("sp_set_ex", {0, 0, 640, 2, "#0000FF"});  // scripts count 1280 across
    script.call("wait_click", {1'000'000});
    script.call("sp_cls", {2});
    script.idle();
  }
};

class EitherPresenter : public testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Window, EitherPresenter, testing::Values(kOpenGl, kSoftware));

constexpr Rgba kBar{0, 0, 0, 255};

// The picture keeps its proportions in a window of another shape, between bars.
TEST_P(EitherPresenter, OpensAtTheGamesSizeFollowsResizingAndClosesCleanly) {
  const VirtualDisplay display({640, 480});
  TwoColourGame game;
  GameWindow window(display, game, "--title 'A story' --trace-input", GetParam());
  EXPECT_EQ(display.xdotool("getwindowname " + window.id()), "A story");
  EXPECT_THAT(display.xdotool("getwindowgeometry " + window.id()), HasSubstr("320x180"));
  ASSERT_TRUE(display.shows(319, 150, kRed));
  ASSERT_TRUE(display.shows(320, 329, kBlue));

  // The scene stands still, so only the window can tell that it needs drawing again.
  display.xdotool(fmt::format("windowmove {0} 0 0 windowsize {0} 640 480", window.id()));
  ASSERT_TRUE(display.shows(639, 419, kBlue));
  ASSERT_TRUE(display.shows(0, 60, kRed));
  EXPECT_TRUE(display.shows(0, 59, kBar));
  EXPECT_TRUE(display.shows(639, 420, kBar));
  display.xdotool(
      fmt::format("windowunmap --sync {0} windowmap --sync {0} sleep 0.1", window.id()));
  ASSERT_TRUE(display.shows(639, 419, kBlue));

  display.xdotool("mousemove 201 241 click 1");
  EXPECT_TRUE(display.shows(639, 419, kRed));
  EXPECT_TRUE(window.prints("mouse=(100,90)"));

  const ProgramRun run = window.close();
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.log, Not(HasSubstr(" error]")));
  EXPECT_EQ(run.log.find("drawing with") != std::string::npos, GetParam() == kOpenGl) << run.log;
}

// There is no window manager to size the window for the full screen, nor to put it back.
TEST_P(EitherPresenter, KeepsItsProportionsOnTheFullScreenTooAndComesBackAsResized) {
  const VirtualDisplay display({640, 480});
  TwoColourGame game;
  GameWindow window(display, game, "--trace-input", GetParam());
  display.xdotool(fmt::format("windowmove {0} 10 20 windowsize {0} 400 300", window.id()));
  ASSERT_TRUE(display.shows(409, 281, kBlue));  // 225 rows from 57
  EXPECT_TRUE(display.shows(409, 282, kBar));

  display.xdotool("key alt+Return");
  ASSERT_TRUE(display.shows(0, 60, kRed));
  ASSERT_TRUE(display.shows(639, 419, kBlue)) << "or Enter has reached the game";
  EXPECT_TRUE(display.shows(0, 59, kBar));
  EXPECT_TRUE(display.shows(639, 420, kBar));
  display.xdotool("mousemove 201 81");
  EXPECT_TRUE(window.prints("mouse=(100,10)"));

  display.xdotool("key alt+KP_Enter");
  ASSERT_TRUE(display.shows(409, 281, kBlue));
  EXPECT_TRUE(display.shows(10, 57, kRed));
  EXPECT_THAT(display.xdotool("getwindowgeometry " + window.id()),
              AllOf(HasSubstr("Position: 10,20"), HasSubstr("400x300")));
}

// Unless the script asks for the picture to be stretched.
TEST_P(EitherPresenter, StretchesThePictureWhenTheScriptAsks) {
  const VirtualDisplay display({640, 480});
  TwoColourGame game(true);
  GameWindow window(display, game, "--trace-input", GetParam());
  display.xdotool(fmt::format("windowmove {0} 0 0 windowsize {0} 640 480", window.id()));
  ASSERT_TRUE(display.shows(639, 479, kBlue));
  EXPECT_TRUE(display.shows(0, 0, kRed));
}

TEST_P(EitherPresenter, InjectsAndDumpsAsAHeadlessRunDoes) {
  const VirtualDisplay display;
  TwoColourGame game;
  const Path one_shot = game.temp / "new/first";
  const ProgramRun run = play_in_window(
      display, game,
      "--width 500 --frames 9 --trace-input --click 6:319,7" + game.dump(5) + game.dump(9),
      GetParam() + " QEL_RENDER_DUMP=" + one_shot.string());
  ASSERT_EQ(run.exit_code, 0) << run.log;
  EXPECT_THAT(run.out, HasSubstr("mouse=(319,7)"));
  EXPECT_THAT(run.out, HasSubstr("[window-diagnostic] After 9 frames the script "));

  const bool software = GetParam() == kSoftware;
  EXPECT_EQ(game.dumped(5).width, software ? 500U : 320U);
  EXPECT_EQ(rgba_at(game.dumped(5), 300, 10), kBlue);
  EXPECT_EQ(rgba_at(game.dumped(9), 300, 10), kRed);
  EXPECT_THAT(std::string(as_chars(read_whole_file(one_shot).value())),
              StartsWith(software ? "P6\n500 281\n255\n" : "\x89PNG"));
}

TEST(Window, EveryKeyAndButtonReachesTheGame) {
  const VirtualDisplay display;
  TestGame game;
  GameWindow window(display, game, "--trace-input", kSoftware);
  display.xdotool(
      "mousemove 5 5 key --delay 1 Escape space Return Control_R Shift_L Alt_L Tab Up Down Left "
      "Right F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 y n z x c KP_Enter 0 7 a");
  for (const char* button : {"1", "2", "3", "5"}) display.xdotool(std::string("click ") + button);
  ASSERT_TRUE(window.prints("wheel=-1"));
  display.xdotool("mousemove 6 6");
  ASSERT_TRUE(window.prints("mouse=(6,6)"));

  const std::string out = window.close().out;
  u64 pushed = 0;
  for (size_t at = 0; (at = out.find("key_push=", at)) != std::string::npos;) {
    at += std::strlen("key_push=");
    pushed |= std::stoul(out.substr(at, 10), nullptr, 16);
  }
  EXPECT_EQ(pushed, 0x7FFFFFFFU);
  for (const char* name : {"NumpadEnter", "Digit0", "Digit7", "KeyA"}) {
    EXPECT_THAT(out, HasSubstr(name));
  }
}

TEST(Window, LosingTheFocusReleasesWhatIsHeld) {
  const VirtualDisplay display;
  TestGame game;
  GameWindow window(display, game, "--trace-input", kSoftware);
  display.xdotool("mousemove 5 5 keydown Control_L mousedown 3");
  ASSERT_TRUE(window.prints(fmt::format("key_on=0x{:08X}", key_bit::kCtrl | key_bit::kMouseRight)));
  display.xdotool("windowunmap " + window.id());
  EXPECT_TRUE(window.prints("focused=false"));
  EXPECT_TRUE(window.prints("key=\"ControlLeft\" down=false"));
  EXPECT_TRUE(window.prints("button=1 pressed=false"));
}

TEST(Window, TakesTheSizeAScriptAsksForUpToTheDisplays) {
  const VirtualDisplay display({800, 600});
  TestGame game;
  game.script.call("change_window_size", {2'000'000'000, 400});
  game.script.idle();
  GameWindow window(display, game, "--trace-input", kSoftware);
  ASSERT_TRUE(window.lets_frames_pass(2));
  EXPECT_THAT(display.xdotool("getwindowgeometry " + window.id()), HasSubstr("400x600"));
}

TEST(Window, FallsBackToSoftwareWithoutOpenGlAndEndsWithTheScript) {
  const VirtualDisplay display({1280, 720}, "-extension GLX");
  TestGame game;
  game.script.end();
  const ProgramRun run = play_in_window(display, game, "", kOpenGl);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.log, HasSubstr("falling back to the software compositor"));
}

// Each call measures a text of 8 MiB, a cheap instruction and dear work: a frame of them lasted
// over a minute, through which the window ignored its closing. Now the frame ends when its calls
// have touched their share of bytes, and the window sees its closing soon after.
TEST(Window, ClosesWhileTheScriptTouchesMegabytesInEachCall) {
  const VirtualDisplay display;
  TestGame game;
  const std::string text(8 << 20, 'x');
  game.script.forever([&] { game.script.call("strlenf", {text}); });
  GameWindow window(display, game, "--trace-input", kSoftware);
  ASSERT_TRUE(window.lets_frames_pass(2));
  EXPECT_EQ(window.close().exit_code, 0) << "the window had to be killed";
}

// A display that refuses GLX's contexts, as one that takes none made indirectly does, tells so
// only after the call that asked: by default Xlib then ends the process.
TEST(Window, FallsBackToSoftwareWhereTheDisplayRefusesOpenGlsContexts) {
  const VirtualDisplay display({1280, 720});
  TestGame game;
  game.script.end();
  const ProgramRun run = play_in_window(display, game, "", kOpenGl + " LIBGL_ALWAYS_INDIRECT=1");
  EXPECT_EQ(run.exit_code, 0) << run.log;
  EXPECT_THAT(run.log, ContainsPattern("GPU renderer unavailable \\(.*the X display refused "
                                       "request .*\\); falling back to the software compositor"));
}

// This display's OpenGL is always a software rasteriser, whether or not the machine has a GPU.
TEST(Window, DrawsInSoftwareWhereOpenGlWouldDrawOnTheProcessorUnlessAskedFor) {
  const VirtualDisplay display({320, 180});
  TestGame game;
  game.script.end();
  const ProgramRun run = play_in_window(display, game, "");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.log, HasSubstr("info] qel_vm::renderer: drawing in software: "));
  EXPECT_THAT(run.log, Not(HasSubstr("drawing with")));
  EXPECT_THAT(run.log, Not(HasSubstr("falling back")));
}

// SDL's own error, once no context can be made, is a code of the window system's.
TEST(Window, SaysWhyItFallsBackToSoftwareOnAnOldOpenGl) {
  const VirtualDisplay display({1280, 720});
  TestGame game;
  game.script.end();
  const ProgramRun run =
      play_in_window(display, game, "", kOpenGl + " MESA_GL_VERSION_OVERRIDE=2.1");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.log, ContainsPattern("GPU renderer unavailable \\(no compatible GPU adapter: the "
                                       "system's OpenGL is 2\\.1 .+, which lacks the 3\\.3 core "
                                       "profile\\); falling back to the software compositor"));
}

TEST(Window, SaysSoWhenThereIsNoDisplay) {
  TestGame game;
  game.write_script();
  const ProgramRun run = run_tova(game.folder.root().string() + " --no-audio --frames 1",
                                  "env -i ASAN_OPTIONS=detect_leaks=0");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.log, HasSubstr("Error: cannot open a window"));
}

}  // namespace
}  // namespace tova::test
