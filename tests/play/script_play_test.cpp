// Scripts written word by word, through the real program.
#include <gmock/gmock.h>

#include "harness/script_reports.h"
#include "harness/test_game.h"

namespace tova::test {
namespace {

using gamekit::Point;
using gamekit::user_mem;
using gamekit::var;
using testing::HasSubstr;

ProgramRun play_ending_with(const Words& ending) {
  TestGame game;
  // random(7, 7) under another group's pair; times 6; a call that does not exist.
  for (const u32 word : {0x1001F, 7, 0x1001F, 7, 0x10017, 0x160009, 1, 0x10004, 0x40000001, 6,
                         0x10017, 0x630000, 2}) {
    game.script.word(word);
  }
  for (const u32 word : ending) game.script.word(word);
  return game.play();
}

TEST(ScriptPlay, AnUnknownCallIsSkippedAndTheEndHalts) {
  const ProgramRun run = play_ending_with({0x10015});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.log, HasSubstr("unimplemented extcall ext_0063_0000.? pc=0x00000034 -> 0"));
  EXPECT_THAT(run.out, HasSubstr("halted pc=0x00000044"));
}

TEST(ScriptPlay, AFaultIsReportedAndFailsTheRun) {
  const ProgramRun run = play_ending_with({0x10005, 0x40000001, 0});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.out, HasSubstr("faulted pc=0x0000004C: script divide by zero at pc=0x00000040"));
}

// A fault of the thread is reported, and the thread goes on after the instruction that faulted.
TEST(ScriptPlay, AThreadThatFaultsIsKeptAndGoesOn) {
  TestGame game;
  gamekit::ScriptBuilder& s = game.script;
  const Point worker = s.point();
  s.call("create_thread", {worker});
  s.forever([&] {
    s.when(user_mem(0), [&] {
      report(s, 1);
      s.end();
    });
    s.call(gamekit::kNextFrame);
  });
  s.place(worker);
  s.op(Opcode::Div, var(1), 0);
  s.mov(user_mem(0), 1);
  s.idle();

  const ProgramRun run = game.play("--frames 20");
  EXPECT_THAT(run.log, HasSubstr("divide by zero"));
  EXPECT_EQ(reports(run.log), "1");
  EXPECT_THAT(run.out, HasSubstr("halted"));
}

}  // namespace
}  // namespace tova::test
