// The script machine as a script sees it: instructions, faults, waits and the thread.
#include <gmock/gmock.h>

#include "harness/test_game.h"
#include "support/log_capture.h"

namespace tova::test {
namespace {

using gamekit::kNextFrame;
using gamekit::ScriptBuilder;
using gamekit::var;
using testing::HasSubstr;
using enum Opcode;

// Answers the clock in milliseconds, and the tests subtract two of its answers.
constexpr CallId kClock{call_group::kService, 121};

TEST(Instructions, ArithmeticWrapsAndComparesSigned) {
  // The rows cover the places where C++ itself would give another answer or none. 0x10000 times
  // 0x10001 keeps its low 32 bits, the smallest integer divided by -1 wraps to itself, a shift by
  // 33 counts as a shift by 1, and a right shift fills with zeros, so -1 shifted by 28 is 15.
  // Division rounds towards zero, and the remainder takes the sign of the dividend.
  const struct {
    Opcode opcode;
    i32 a, b, expected;
  } kCases[] = {
      {Add, INT32_MAX, 1, INT32_MIN},
      {Sub, INT32_MIN, 1, INT32_MAX},
      {Mul, 0x10000, 0x10001, 0x10000},
      {Div, -7, 2, -3},
      {Div, INT32_MIN, -1, INT32_MIN},
      {Mod, -7, 2, -1},
      {Mod, INT32_MIN, -1, 0},
      {Shl, 1, 33, 2},
      {Shr, -1, 28, 15},
      {BitAnd, 6, 3, 2},
      {BitOr, 6, 3, 7},
      {BitXor, 6, 3, 5},
      {Lt, -1, 0, 1},
      {Gt, -1, 0, 0},
      {Le, 4, 4, 1},
      {Ge, -5, 4, 0},
      {Eq, 3, 3, 1},
      {Ne, 3, 3, 0},
      {Lor, 0, 8, 1},
      {Land, 2, 1, 1},
      {Land, 2, 0, 0},
  };
  TestGame game;
  u16 slot = 0;
  for (const auto& row : kCases) {
    // Each row has a variable of its own, which is both the left operand and the place of the
    // result. All rows can thus run as one script and be checked afterwards by position.
    game.script.mov(var(slot), row.a);
    game.script.op(row.opcode, var(slot++), row.b);
  }
  game.script.end();
  game.step();
  slot = 0;
  for (const auto& row : kCases) {
    EXPECT_EQ(game.var(slot++), row.expected) << "opcode " << static_cast<int>(row.opcode);
  }
}

TEST(Instructions, MemoriesAreSeparateAndTheTemporaryOneGrows) {
  TestGame game;
  // Variable 0 serves as the index: user_mem(0) means the word whose number variable 0 holds. The
  // first two writes both go to word 5 and must not meet.
  ScriptBuilder& s = game.script;
  s.mov(var(0), 5);
  s.mov(gamekit::user_mem(0), 11);
  s.mov(gamekit::system_mem(0), 22);
  s.mov(var(0), 70000);
  s.mov(gamekit::temp_mem(0), 33);
  // An index far beyond the limit is dropped without a fault. The script still reaches its end,
  // and the memory stays within kMaxMemoryWords.
  s.mov(var(0), INT32_MAX);
  s.mov(gamekit::temp_mem(0), 44);
  s.end();
  game.step();
  const Vm& vm = game.runtime().vm;
  const ScriptContext& main = game.runtime().main;
  EXPECT_EQ(main.status.kind, RuntimeStatus::Halted);
  EXPECT_EQ(vm.user_mem[5], 11U);
  EXPECT_EQ(vm.system_mem[5], 22U);
  EXPECT_EQ(vm.temp_mem.at(70000), 33U);
  EXPECT_LE(vm.temp_mem.size(), kMaxMemoryWords);
}

TEST(Faults, StopTheScriptForGoodWithAMessage) {
  // Each case writes a complete script. Its first instruction stands at address 0x0C, which is the
  // address the messages name. The lone Nop has no end after it, so the machine runs off the
  // script, and the gosub to its own address fills the return stack.
  const std::pair<std::function<void(ScriptBuilder&)>, const char*> kCases[] = {
      {[](auto& s) { s.op(Mod, var(1), 0); }, "script divide by zero at pc=0x0000000C"},
      {[](auto& s) { s.ret(); }, "script return stack underflow"},
      {[](auto& s) { s.word(0xDEADBEEF); },
       "invalid instruction word at pc=0x0000000C: 0xDEADBEEF"},
      {[](auto& s) { s.op(Nop); }, "script read out of bounds"},
      {[](auto& s) { s.jump({99}); }, "failed to resolve point id 99"},
      {[](auto& s) { s.gosub(s.here()); }, "script stack overflow"},
      {[](auto& s) { s.forever([&] { s.push(1); }); }, "script stack overflow"},
      {[](auto& s) { s.word(kOpcodeMark | 100); }, "unsupported"},
      {[](auto& s) { s.call("random", {1}); }, "unsupported"},
  };
  for (const auto& [write, message] : kCases) {
    // The faults are expected, so their log output is switched off.
    const LogCapture quiet("off");
    TestGame game;
    write(game.script);
    game.step(20);
    EXPECT_TRUE(game.engine().status().is_terminal()) << message;
    EXPECT_THAT(to_string(game.engine().status()), HasSubstr(message));
  }
}

TEST(Slices, AnEndlessLoopGetsItsBudgetAndNoMore) {
  TestGame game;
  game.config.script_budget_per_frame = 100;
  game.script.forever([&] { game.script.op(Add, var(0), 1); });
  game.step(3);
  // One turn of the loop costs two instructions, the addition and the jump back. Three frames of
  // 100 instructions make 150 turns.
  EXPECT_EQ(game.var(0), 150);
}

TEST(Waits, ArgumentsChooseTheRequest) {
  TestGame game;
  // A wait hands back the answer 1 along with what to wait for. Comparing whole outcomes checks
  // both.
  const auto waits = [](WaitRequest request) { return ExtcallOutcome(Wait{1, request}); };
  EXPECT_EQ(game.call("wait", {0, 100}), waits(WaitRequest::Time(100)));
  EXPECT_EQ(game.call("wait", {0, -1}), waits(WaitRequest::Frame(WaitRequest::kForever)));
  // A click wait with a time of 0 still waits, for at least 1 ms, while -1 leaves out the time
  // limit.
  EXPECT_EQ(game.call("wait", {1, 0}), waits(WaitRequest::ClickOrTime(1)));
  EXPECT_EQ(game.call("wait", {1, -1}), waits(WaitRequest::Click()));
  EXPECT_EQ(game.value("wait_click", {-1}), 1) << "no message is on show";

  // The first call starts a release of 100 ms. Later calls without a value go on with it: after 60
  // ms there are 40 left, and after 120 ms it is over and the call answers at once.
  EXPECT_EQ(game.call("wait_sync_release", {100}), waits(WaitRequest::Time(100)));
  game.runtime().clock_ms += 60;
  EXPECT_EQ(game.call("wait_sync_release"), waits(WaitRequest::Time(40)));
  game.runtime().clock_ms += 60;
  EXPECT_EQ(game.value("wait_sync_release"), 1);
}

TEST(Waits, StopwatchesMeasureFromTheirOwnMarksUntilCleared) {
  TestGame game;
  u32& now = game.runtime().clock_ms;
  now = 1000;
  game.call("wait_time_push");
  now = 1500;
  game.call("wait_time_push");
  game.call("wait_sync_begin");
  now = 2000;
  EXPECT_EQ(game.value("wait_sync_get_time"), 500);
  // The marks come off in reverse order: 2000 - 1500, then 2000 - 1000. Popping an empty stack
  // gives 0.
  for (const int elapsed : {500, 1000, 0}) EXPECT_EQ(game.value("wait_time_pop"), elapsed);

  game.call("wait_time_push");
  game.call("wait_sync_release", {300});
  // This clears the stopwatch marks, the sync mark and the running release together. A release of
  // 300 ms that had survived would answer the next call with its own remainder instead of the new
  // 80.
  game.call("wait_clear");
  EXPECT_EQ(game.value("wait_time_pop"), 0);
  EXPECT_EQ(game.value("wait_sync_get_time"), 2000) << "the sync began at 0 again";
  EXPECT_EQ(game.call("wait_sync_release", {80}), ExtcallOutcome(Wait{1, WaitRequest::Time(80)}))
      << "the running release went with the rest";
  // This call waits for one frame and also drops the release of 80 ms, so the next one starts at
  // its full 90.
  EXPECT_EQ(game.call({call_group::kWait, 5}), ExtcallOutcome(Wait{1, WaitRequest::Frame(1)}));
  EXPECT_EQ(game.call("wait_sync_release", {90}), ExtcallOutcome(Wait{1, WaitRequest::Time(90)}));
}

TEST(Waits, EndOnTimeByCallOrByDirectOpcode) {
  TestGame game;
  ScriptBuilder& s = game.script;
  s.call(kClock, {}, 1);
  s.call("wait", {0, 100});
  s.call(kClock, {}, 2);
  // The same two values are pushed by hand and the instruction is written as a bare opcode. Both
  // forms must take equally long.
  s.push(0);
  s.push(100);
  s.word(kOpcodeMark | 252);
  s.call(kClock, {}, 3);
  s.end();
  game.step(30);
  EXPECT_EQ(game.var(2) - game.var(1), 160);
  EXPECT_EQ(game.var(3) - game.var(2), 160);
}

TEST(Waits, AClickWaitEndsOnlyByAClick) {
  TestGame game;
  game.script.call("wait", {1, -1});
  game.script.end();
  game.step(50);
  // Neither fifty frames nor a key press may end the wait.
  game.press("ArrowUp");
  game.step(5);
  EXPECT_EQ(game.engine().status().kind, RuntimeStatus::WaitClick);
  game.click(10, 10);
  game.step(5);
  EXPECT_EQ(game.engine().status().kind, RuntimeStatus::Halted);
}

TEST(Thread, RunsBesideTheScriptWithItsOwnVariablesAndItsFaultSparesIt) {
  const LogCapture log;
  TestGame game;
  ScriptBuilder& s = game.script;
  const gamekit::Point worker = s.point();
  s.mov(var(1), 7);
  s.call("create_thread", {worker});
  s.idle();
  s.place(worker);
  // The thread writes 8 to its own variable 1, while the script's variable keeps the 7. User
  // memory is shared, which is how the 8 gets out.
  s.mov(var(1), 8);
  s.mov(gamekit::user_mem(0), var(1));
  s.call(kNextFrame);
  // The fault comes in a later slice of the thread. It is logged once in forty frames, so a
  // faulted thread is not started again.
  s.op(Div, var(1), 0);
  game.step(40);
  EXPECT_EQ(game.var(1), 7);
  EXPECT_EQ(game.runtime().vm.user_mem[0], 8U);
  EXPECT_EQ(log.count("divide by zero"), 1);
  EXPECT_FALSE(game.engine().status().is_terminal());
}

TEST(Strings, AreBuiltAndMeasuredInTheBank) {
  TestGame game;
  const i32 dst = game.value("string_alloc", {0});
  // The string is looked up anew each time, since every call may replace it.
  const auto text = [&] { return *game.runtime().vm.string_bank.find(dst); };
  // The values are taken from the end: %05d gets the -42 and %x the 255. The next call but one
  // reads four characters from position 1, "0042", as a number.
  game.call("wsprint", {255, -42, "%05d|%x", dst});
  EXPECT_EQ(text(), "-0042|ff");
  EXPECT_EQ(game.value("strlen", {dst}), 8);
  EXPECT_EQ(game.value("strgetcf", {4, 1, dst}), 42);

  // Seven bytes hold two characters of three bytes and part of a third, which is left out whole.
  game.call("strcpyf_string", {7, "日本語", dst});
  EXPECT_EQ(text(), "日本") << "never cut inside a character";
  game.call("strcatf_string", {"a本", dst});
  // Only the first 本 is replaced. In the length below, a wide character counts as 2, so 日Xa本
  // measures 6. The comparison that follows ignores case.
  game.call("strreplace_string", {"X", "本", dst});
  EXPECT_EQ(text(), "日Xa本");
  EXPECT_EQ(game.value("strlenf", {dst}), 6);
  EXPECT_EQ(game.value("string_not_equal", {"ABC", "abc"}), 0);

  // An impossible length and string number must not make the bank grow past its limit.
  game.call("strcpyf_string", {-1, "far away", -1});
  EXPECT_LE(game.runtime().vm.string_bank.texts().size(), StringBank::kMaxStrings);
  EXPECT_TRUE(game.runtime().main.value_stack.empty());
}

TEST(Services, FileExistSeesTheGameFolderAndNothingElse) {
  TestGame game;
  game.folder.write("data/Tune.ogg", "x");
  game.folder.write("../outside.txt", "x");
  // The engine is started before the next file is written, so that file is found only if the
  // look-up also sees files made during the run.
  game.engine();
  game.folder.write("save/new.dat", "x");
  for (const char* name : {"TUNE.OGG", "save", "save\\new.dat"}) {
    EXPECT_EQ(game.value("file_exist", {name}), 1) << name;
  }
  // The file one level up does exist, so the 0 shows that a path may not leave the game folder.
  for (const char* name : {"other.ogg", "../outside.txt", "/", ""}) {
    EXPECT_EQ(game.value("file_exist", {name}), 0) << name;
  }
}

TEST(Services, ProfileWritesShadowTheFile) {
  TestGame game;
  game.folder.write("SYSTEM.INI", "[Game]\nLives=3\n");
  const auto read = [&](const char* key) {
    // The arguments are file, default, key and section, and case does not matter. The script asks
    // for x.ini and still gets the values of SYSTEM.INI.
    return game.value("getprivateprofileint", {"x.ini", -1, key, "game"});
  };
  EXPECT_EQ(read("lives"), 3);
  EXPECT_EQ(read("gold"), -1);
  game.call("writeprivateprofileint", {"x.ini", 9, "gold", "game"});
  EXPECT_EQ(read("gold"), 9);
}

TEST(Services, TheMemoryStackBringsTheTemporaryMemoryBack) {
  TestGame game;
  game.runtime().vm.temp_mem[3] = 5;
  game.call("memory_stack_push");
  // This call clears the temporary memory. The first pop brings the 5 back, and the second finds
  // the stack empty and leaves it alone.
  game.call({call_group::kSystem, 14});
  EXPECT_EQ(game.runtime().vm.temp_mem[3], 0U);
  game.call("memory_stack_pop");
  game.call("memory_stack_pop");
  EXPECT_EQ(game.runtime().vm.temp_mem[3], 5U);
}

}  // namespace
}  // namespace tova::test
