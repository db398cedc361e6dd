// The program asked to end from outside its window: by the terminal that hangs up, by the system,
// by Ctrl+C. Each ends the game as closing its window does, also where there is no window.
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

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

}  // namespace
}  // namespace tova::test
