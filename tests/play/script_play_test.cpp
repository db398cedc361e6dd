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
  EXPECT_THAT(run.out, HasSubstr("the script has ended at 0x00000044"));
}

TEST(ScriptPlay, AFaultIsReportedAndFailsTheRun) {
  const ProgramRun run = play_ending_with({0x10005, 0x40000001, 0});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.out,
              HasSubstr("the script stopped at 0x0000004C in Script.src on a fault: script "
                        "divide by zero at pc=0x00000040"));
}

// Bank 0 of the actions, which a sync wait waits for.
void run_bank_for_a_second(gamekit::ScriptBuilder& s) {
  s.call("action_position", {1000, 0, 0, 100, 1, 0});
  s.call("action_run", {1000, 0});
}

// A game that loads slot 3 when there is one, and then starts the thread at `worker`.
void start_thread_after_load(gamekit::ScriptBuilder& s, Point worker) {
  s.when(s.call("is_save", {3}), [&] { s.call("load", {3}); });
  s.call("create_thread", {worker});
}

// The main script goes on from where it was, whichever script armed the savepoint: a load in a new
// process must not run the thread's code as the main script's.
TEST(ScriptPlay, ASavepointOfTheThreadHoldsTheMainScriptsPlace) {
  for (const bool through_window_text : {false, true}) {
    SCOPED_TRACE(through_window_text ? "set_window_text" : "savepoint");
    TestGame game;
    gamekit::ScriptBuilder& s = game.script;
    const Point worker = s.point();
    s.mov(var(1), 7);
    start_thread_after_load(s, worker);
    s.forever([&] {
      report(s, var(1));
      s.call(gamekit::kNextFrame);
    });
    s.place(worker);
    s.mov(var(1), 8);
    s.call(gamekit::kNextFrame);
    if (through_window_text) {
      s.call("set_window_text", {kEmptyString, 0});
    } else {
      s.call("savepoint", {0});
    }
    s.call("save", {1, 3});
    report(s, 99);
    s.idle();

    const std::string seen = reports(play_and_load(game, 20).log);
    EXPECT_THAT(seen, testing::StartsWith("7 7 7"));
    EXPECT_THAT(seen, testing::Not(HasSubstr("8")));
    EXPECT_THAT(seen, testing::Not(HasSubstr("99")));
  }
}

// A callback entered while the main script's action_sync_wait runs again has calls of its own:
// its wait for a bank that does not exist answers at once, and the main script's wait goes on.
TEST(ScriptPlay, ACallbackDuringASyncWaitHasItsOwnWait) {
  const std::pair<const char*, std::string> callers[] = {
      {"a button", "--click 12:120,60"},
      {"a shortcut", "--key 12:F1"},
  };
  for (const auto& [caller, input] : callers) {
    SCOPED_TRACE(caller);
    TestGame game;
    gamekit::ScriptBuilder& s = game.script;
    const Point callback = s.point();
    s.call("btn_init", {kEmptyString, kEmptyString, 1});
    s.call("btn_set", {1, 0, 0, callback, "bk_white", 3, 1});
    s.call("btn_set_pos", {50, 100, 3, 1});
    s.call("system_btn_set", {0, callback, 4});
    run_bank_for_a_second(s);
    s.call("wait_sync_begin");
    s.call("action_sync_wait", {0});
    report(s, s.call("wait_sync_get_time"));
    s.idle();
    s.place(callback);
    s.call("action_sync_wait", {99});
    report(s, s.call("wait_sync_get_time"));
    s.ret();

    const ProgramRun run = game.play("--frames 100 " + input);
    const std::vector<u32> seen = numbers_reported(run.log);
    ASSERT_EQ(seen.size(), 2U) << reports(run.log);
    EXPECT_LT(seen[0], 400U) << "in the callback";
    EXPECT_GE(seen[1], 1000U) << "after the main script's wait";
  }
}

// A save taken while the main script's action_sync_wait runs again carries the bank that it waits
// on, so that after a load the call waits on, and takes nothing off the stack: whether the thread
// saved beside the wait, or a button's point that the wait let in, to which the load returns.
TEST(ScriptPlay, ASyncWaitGoesOnAfterALoad) {
  for (const bool from_button : {false, true}) {
    SCOPED_TRACE(from_button ? "saved by a button's point" : "saved by the thread");
    TestGame game;
    gamekit::ScriptBuilder& s = game.script;
    const Point saver = s.point();
    s.when(s.call("is_save", {3}), [&] { s.call("load", {3}); });
    if (from_button) {
      s.call("btn_init", {kEmptyString, kEmptyString, 1});
      s.call("btn_set", {1, 0, 0, saver, "bk_white", 3, 1});
      s.call("btn_set_pos", {50, 100, 3, 1});
    } else {
      s.call("create_thread", {saver});
    }
    run_bank_for_a_second(s);
    s.push(55);
    s.call("action_sync_wait", {0});
    report(s, s.call("wait_sync_get_time"));
    s.op(Opcode::Pop);
    s.word(var(3).raw);
    report(s, var(3));
    s.idle();
    s.place(saver);
    if (!from_button) {
      for (int frame = 0; frame < 3; ++frame) s.call(gamekit::kNextFrame);
    }
    s.call("savepoint", {0});
    s.call("save", {1, 3});
    s.ret();

    const ProgramRun loaded = play_and_load(game, 100, from_button ? "--click 5:120,60" : "");
    const std::vector<u32> seen = numbers_reported(loaded.log);
    ASSERT_EQ(seen.size(), 2U) << reports(loaded.log);
    EXPECT_GE(seen[0], 500U) << "waited";
    EXPECT_EQ(seen[1], 55U) << "left on the stack";
  }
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
  EXPECT_THAT(run.out, HasSubstr("the script has ended"));
}

// A game may name a file with megabytes, and the log tell of it at every frame: a line keeps the
// start of what it quotes, and says how much it left out.
TEST(ScriptPlay, ALogLineQuotesTheStartOfALongName) {
  TestGame game;
  const std::string name(1 << 20, 'a');
  game.script.forever([&] {
    game.script.call("sp_set_ex", {0, 0, 0, 1, name});
    game.script.call(gamekit::kNextFrame);
  });
  game.write_script();
  const ProgramRun run = run_tova(
      fmt::format("'{}' --headless --frames 20", game.folder.root().string()), "QEL_LOG=warn");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.log.find("aaa... ("), std::string::npos) << run.log.substr(0, 1000);
  EXPECT_LT(run.log.size(), 20U * 8192) << run.log.substr(0, 1000);
}

}  // namespace
}  // namespace tova::test
