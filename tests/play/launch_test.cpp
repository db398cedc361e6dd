#include <gmock/gmock.h>

#include "harness/test_game.h"

namespace tova::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::StartsWith;

TEST(Launch, RunsTheFramesAskedFor) {
  TestGame game;
  const ProgramRun run = game.play("--frames 7" + game.dump(7));
  EXPECT_EQ(run.exit_code, 0) << run.log;
  EXPECT_THAT(run.out, StartsWith("[headless] frames=7 status="));
  EXPECT_EQ(game.dumped(7).width, 1280U);
}

}  // namespace
}  // namespace tova::test
