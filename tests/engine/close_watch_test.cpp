// A frame that is still running ends within a call of the game's being asked to end: at the first
// look that finds its window closed, and at once for a request from outside.
#include "app/close_watch.h"

#include <gmock/gmock.h>

#include <csignal>

#include "calls/dispatcher.h"
#include "harness/test_game.h"
#include "runtime/run_slice.h"

namespace tova::test {
namespace {

// Fifteen trivial calls and a jump, over and over.
struct CallingGame : TestGame {
  CallingGame() {
    script.forever([&] {
      for (int i = 0; i < 15; ++i) script.call("skip_is");
    });
  }

  u64 frame_steps(u64 budget) {
    Dispatcher dispatcher(world());
    world().work.renew();
    const auto slice = run_slice(world(), dispatcher, budget);
    return slice ? slice->steps : 0;
  }
};

constexpr u64 kFrame = 1'000'000;
// A frame that only the watch can end.
constexpr u64 kEndless = UINT64_MAX;

// One test, as a signal once raised stays for the process.
TEST(CloseWatch, EndsAFrameWithinACallOfTheGamesBeingAskedToEnd) {
  const CloseRequests closing;
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "a window closed" : "a window left open");
    CallingGame game;
    int looks = 0;
    const CloseWatch watch(game.engine(), closing, [&] {
      ++looks;
      return closed;
    });
    if (closed) {
      EXPECT_LT(game.frame_steps(kEndless), kEndless) << "the timer raised the flag for a look";
      EXPECT_EQ(looks, 1);
    } else {
      closing.call_attention();  // as the timer does
      EXPECT_EQ(game.frame_steps(kFrame), kFrame);
      EXPECT_GE(looks, 1);
    }
  }
  {
    SCOPED_TRACE("a signal, with no window");
    CallingGame game;
    const CloseWatch watch(game.engine(), closing);
    closing.call_attention();
    EXPECT_EQ(game.frame_steps(kFrame), kFrame) << "a raised flag alone ends nothing";
#ifndef _WIN32  // where a console's events come to a handler of their own
    std::raise(SIGTERM);
    EXPECT_EQ(game.frame_steps(kEndless), 1U);
#endif
  }
}

}  // namespace
}  // namespace tova::test
