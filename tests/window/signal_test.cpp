// The program asked to end from outside its window: by the terminal that hangs up, by the system,
// by Ctrl+C. Each ends the game as closing its window does, also where there is no window.
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "base/ascii.h"
#include "harness/script_reports.h"
#include "harness/virtual_display.h"
#include "save/slot_file.h"

namespace tova::test {
namespace {

// Saves in every frame, each a large picture, so that a signal most often comes while one is
// being written.
struct SavingGame : TestGame {
  SavingGame() {
    folder.write_png("large.png", gamekit::flat_image(2048, 2048, 0xFF2060C0));
    script.call("sp_set_ex", {0, 0, 0, 1, "large"});
    script.forever([&] {
      script.call("savepoint", {0});
      script.call("save", {0, 1});
      script.call(gamekit::kNextFrame);
    });
  }

  Path save_folder() const { return folder.root() / "save"; }

  // The saves have begun, and go on.
  bool saves() const {
    return eventually([&] { return files::is_regular_file(save_folder() / "save001.dat"); });
  }
};

std::vector<std::string> names_in(const Path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(path_to_utf8(entry.path().filename()));
  std::ranges::sort(names);
  return names;
}

void expect_ended_cleanly(int exit_code, const SavingGame& game) {
  EXPECT_EQ(exit_code, 0);
  const std::vector<std::string> names = names_in(game.save_folder());
  EXPECT_THAT(names, testing::Contains("save001.dat"));
  EXPECT_THAT(names, testing::Each(testing::Not(testing::EndsWith(".tmp"))));
  EXPECT_TRUE(open_save_file(game.save_folder() / "save001.dat"));
}

constexpr int kSignals[] = {SIGHUP, SIGTERM, SIGINT};

TEST(Signals, EndAHeadlessGameAsClosingItsWindowDoes) {
  for (const int signal : kSignals) {
    SCOPED_TRACE(strsignal(signal));
    SavingGame game;
    game.write_script();
    ChildProcess program(fmt::format("'{}' '{}' --headless --frames 100000000 >/dev/null 2>&1",
                                     TOVA_PROGRAM, game.folder.root().string()));
    ASSERT_TRUE(game.saves());
    expect_ended_cleanly(program.stop(signal), game);
  }
}

TEST(Signals, EndAGameInAWindowAsClosingItDoes) {
  const VirtualDisplay display({640, 360});
  for (const int signal : kSignals) {
    SCOPED_TRACE(strsignal(signal));
    SavingGame game;
    GameWindow window(display, game, "--width 640", "QEL_LOG=error");
    ASSERT_TRUE(game.saves());
    const ProgramRun run = window.close(signal);
    expect_ended_cleanly(run.exit_code, game);
    EXPECT_THAT(run.log, testing::Not(testing::HasSubstr(" error]")));
  }
}

// Blurs a large picture again and again: a call of a tenth of a second, which a frame made some
// two thousand times before the work of each call was charged, and whose frame a signal then waited
// for, minutes long.
struct BlurringGame : TestGame {
  BlurringGame() : TestGame({.newer_dialect = true}) {
    folder.write_png("large.png", gamekit::flat_image(2048, 2048, 0xFF2060C0));
    script.call("sp_set_ex", {0, 0, 0, 1, "large"});
    report(script, 1);
    script.forever([&] { script.call("set_filter", {12, 1}); });
  }
};

using std::chrono::steady_clock;

i64 milliseconds_since(steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - start).count();
}

TEST(Signals, EndAGameWithinASecondOrSoEvenInAFrameOfLongCalls) {
  constexpr std::string_view kBlurring = "checkpoint_id=1";
  constexpr i64 kLongestMs = 2000;
  const VirtualDisplay display({640, 360});
  {
    SCOPED_TRACE("in a window");
    BlurringGame game;
    GameWindow window(display, game, "--width 640", "QEL_LOG=debug");
    ASSERT_TRUE(window.prints(kBlurring));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const steady_clock::time_point asked = steady_clock::now();
    EXPECT_EQ(window.close(SIGTERM).exit_code, 0);
    EXPECT_LT(milliseconds_since(asked), kLongestMs);
  }
  {
    SCOPED_TRACE("headless");
    BlurringGame game;
    game.write_script();
    const Path log = game.temp / "log";
    ChildProcess program(fmt::format("QEL_LOG=debug '{}' '{}' --headless --frames 100000000 2>'{}'",
                                     TOVA_PROGRAM, game.folder.root().string(), log.string()));
    ASSERT_TRUE(eventually([&] {
      const auto text = read_whole_file(log);
      return text && as_chars(*text).find(kBlurring) != std::string_view::npos;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const steady_clock::time_point asked = steady_clock::now();
    EXPECT_EQ(program.stop(SIGTERM), 0);
    EXPECT_LT(milliseconds_since(asked), kLongestMs);
  }
}

// A box that is up when the game is asked to end goes with it, and with the process that SDL shows
// it through, even when the game itself is killed: here the box that tells of the saves lost as the
// game ends, shown by a program that stands in for the system's and, as a player who has gone away,
// never closes it.
TEST(Signals, EndTheGameAndTheBoxThatIsUpWithinASecond) {
  const VirtualDisplay display({640, 360});
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    TestGame game;
    game.folder.write("save", "a file where the folder would be");
    game.script.call("savepoint", {0});
    game.script.call("save", {1, 3});
    game.script.call("wait", {0, 500});
    game.script.end();
    const TempFolder programs;
    const Path shown = programs / "shown";
    std::filesystem::permissions(
        programs.write("zenity", fmt::format("#!/bin/sh\ncase \"$1\" in --version) echo 3.44.0; "
                                             "exit 0;; esac\necho $$ >'{}'\nexec sleep 600\n",
                                             shown.string())),
        std::filesystem::perms::owner_all);
    GameWindow window(
        display, game, "--width 640",
        fmt::format("QEL_MESSAGE_BOX=on PATH='{}':\"$PATH\"", programs.path().string()));
    // The box that the saves fail needs the window's display, whose fonts it lacks here: the
    // window shows the text in its place, which the player clicks away.
    ASSERT_TRUE(window.prints("cannot show a message box"));
    display.xdotool("mousemove 10 10 click 1");
    std::string pid;
    ASSERT_TRUE(eventually([&] {
      pid = std::string(as_chars(read_whole_file(shown).value_or(Bytes{})));
      return pid.ends_with('\n');
    })) << window.output().log;
    const auto box = parse_integer<pid_t>(pid.substr(0, pid.size() - 1));
    ASSERT_TRUE(box);
    const steady_clock::time_point asked = steady_clock::now();
    const ProgramRun run = window.close(signal);
    if (signal == SIGTERM) {
      EXPECT_NE(run.exit_code, -1) << "the game had to be killed";
      EXPECT_LT(milliseconds_since(asked), 1000);
      EXPECT_THAT(run.log, testing::HasSubstr("[message-box] 1 save could not be written"));
    }
    EXPECT_TRUE(eventually([&]() -> bool { return kill(*box, 0) != 0; })) << "the box is still up";
  }
}

}  // namespace
}  // namespace tova::test
