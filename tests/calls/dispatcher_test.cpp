// Which handler a pair reaches, and the system group's own calls.
#include "calls/dispatcher.h"

#include <gmock/gmock.h>

#include "calls/call_routes.h"
#include "calls/call_tables.h"
#include "harness/test_game.h"
#include "support/log_capture.h"

namespace tova::test {
namespace {

using namespace call_group;

// Collects pair and dialect together, so one pair may have a row in each dialect but not two in
// the same one. emplace reports false in second when the key is already there.
TEST(Routes, NoTwoRowsClaimOnePair) {
  std::set<std::pair<CallId, Dialect>> claimed;
  for (const CallTable* table : kCallTables) {
    for (const CallRow& row : table->calls) {
      const CallId id{table->group, row.index};
      EXPECT_TRUE(claimed.emplace(id, row.dialect).second) << fmt::format("{}", id);
    }
  }
}

TEST(Routes, EveryNamedRowNamesItsPairInItsDialect) {
  for (const CallTable* table : kCallTables) {
    for (const CallRow& row : table->calls) {
      if (row.name.empty()) continue;
      const CallId id{table->group, row.index};
      // The name is looked up in the routes of the row's own dialect, since the other dialect may
      // give the same pair to a different row.
      const CallRoutes& routes = CallRoutes::of_dialect(row.dialect == Dialect::Newer);
      EXPECT_EQ(routes.name(id), row.name.view()) << fmt::format("{}", id);
    }
  }
}

// Each case lists a pair and the pairs whose handlers it must share in the standard and in the
// newer dialect. For example, {kSprite, 82} acts as {kHistory, 20} in the standard dialect but has
// its own handler in the newer one.
TEST(Routes, ANameReachesItsHandlerFromAnotherGroupUnlessTheNewerDialectTookThePair) {
  // Stands for a pair that leads to no handler of its own; the cases compare against whatever the
  // routes give for it.
  constexpr CallId kNowhere{0, 0};
  const struct {
    CallId pair, standard, newer;
  } kCases[] = {
      {{kSprite, 82}, {kHistory, 20}, {kSprite, 82}},
      {{kSprite, 65}, kNowhere, kNowhere},
      {{kMovie, 9}, {kThread, 0}, {kMovie, 9}},
      {{kMovie, 11}, kNowhere, {kMovie, 11}},
      {{kMovie, 15}, kNowhere, kNowhere},
      {{kSystem, 64}, kNowhere, kNowhere},
      {{kSelect, 16}, {kSystem, 4}, {kSystem, 4}},
      {{kVoice, 36}, {kWait, 8}, {kWait, 8}},
      {{kVoice, 37}, kNowhere, kNowhere},
      {{kFx, 5}, {kRandom, 0}, {kRandom, 0}},
      {{kRun, 6}, {kFx, 2}, {kFx, 2}},
      {{kMessage, 5}, {kSave, 0}, {kSave, 0}},
      {{kMessage, 41}, {kSave, 36}, {kSave, 36}},
      {{kMessage, 10}, kNowhere, kNowhere},
  };
  const CallRoutes& standard = CallRoutes::of_dialect(false);
  const CallRoutes& newer = CallRoutes::of_dialect(true);
  for (const auto& row : kCases) {
    SCOPED_TRACE(fmt::format("{}", row.pair));
    EXPECT_EQ(standard.handler(row.pair), standard.handler(row.standard));
    EXPECT_EQ(newer.handler(row.pair), newer.handler(row.newer));
    // Here the newer check above compares a handler with itself and proves nothing, so the pair
    // must also differ from the standard dialect's handler.
    if (row.newer == row.pair) {
      EXPECT_NE(newer.handler(row.pair), standard.handler(row.pair));
    }
  }
  // This pair reaches the same handler as kNowhere in both dialects, yet its name is still known.
  const CallId mov{kMovie, 15};
  EXPECT_EQ(standard.name(mov), "mov");
}

// A row that says less than its handler takes would let the fuzzer and the game kit push too few
// values, and one that says more would leave values on the stack.
TEST(Routes, EveryRowTakesWhatItSays) {
  constexpr u32 kGuard = 7;
  TestGame standard;
  TestGame newer({.newer_dialect = true});
  for (const CallTable* table : kCallTables) {
    for (const CallRow& row : table->calls) {
      // Rows that point to another row, and rows that do not state what they take, have no count
      // to check.
      if (row.same_as || !row.takes) continue;
      const Takes& takes = *row.takes;
      TestGame& game = row.dialect == Dialect::Newer ? newer : standard;
      ScriptContext& main = game.runtime().main;
      // Two guard values lie under exactly as many zeros as the row says it takes. With a count of
      // 3 the stack starts at 5 values and must come back to 2.
      main.value_stack.assign(2 + takes.count, 0);
      main.value_stack[0] = main.value_stack[1] = kGuard;
      game.call(CallId{table->group, row.index});
      // The games are shared by all rows, so a call that asked to be repeated must not linger into
      // the next row.
      main.repeated_calls.clear();
      const std::string where =
          fmt::format("{} {}", CallId{table->group, row.index}, row.name.view());
      // Fewer than two values left means the handler dug into the guards. This must be an ASSERT,
      // because the next line reads the first element.
      ASSERT_GE(main.value_stack.size(), 2U) << where;
      EXPECT_EQ(main.value_stack[0], kGuard) << where;
      // The exact size is checked only where the dispatcher takes the values; for the other rows
      // the guard and the lower bound must do.
      if (takes.taker == Taker::Dispatcher) {
        EXPECT_EQ(main.value_stack.size(), 2U) << where;
      }
    }
  }
}

// The game kit reads the same rows: too many values are a mistake in the script it writes, too
// few only block the call, which a script may mean.
TEST(Routes, TheGameKitChecksWhatAScriptPushesForACall) {
  const LogCapture log("warn");
  gamekit::ScriptBuilder s;
  EXPECT_THROW(s.call("random", {1, 2, 3}), std::logic_error);
  EXPECT_THROW(s.call("sp_cls", {1, 2}), std::logic_error);
  EXPECT_NO_THROW(s.call("sp_cls"));
  // Neither the refused calls nor sp_cls without its value may warn; the count must still be 0
  // before random is given too few.
  EXPECT_EQ(log.count("blocks the script"), 0);
  EXPECT_NO_THROW(s.call("random", {1}));
  EXPECT_EQ(log.count("takes 2 values and is given 1, so it blocks the script"), 1);
}

// Groups the indexes by how many values they take. Each call starts with three zeros, so an index
// in the row for 2 must leave one, and its outcome must be a plain value rather than a yield or
// another kind.
TEST(SystemCalls, EveryIndexTakesItsArguments) {
  const std::pair<size_t, std::vector<u16>> kIndexesByCount[] = {
      {0, {1, 3, 5, 9, 10, 14, 16, 21, 22, 25, 26, 28, 29, 31, 39, 40, 47, 50, 52, 53, 55}},
      {1, {0, 2, 4, 6, 7, 8, 11, 15, 17, 20, 23, 24, 27, 30, 37, 38, 42, 43, 44, 45, 46, 48}},
      {1, {49, 51, 57, 60}},
      {2, {12, 18, 19, 36, 41}},
  };
  TestGame game;
  Words& stack = game.runtime().main.value_stack;
  for (const auto& [count, indexes] : kIndexesByCount) {
    for (const u16 index : indexes) {
      stack = {0, 0, 0};
      EXPECT_TRUE(std::holds_alternative<Value>(game.call({kSystem, index}))) << index;
      EXPECT_EQ(stack.size(), 3 - count) << index;
    }
  }
}

TEST(SystemCalls, TheLanguageCanChangeWhileTheGameRuns) {
  TestGame game({.text_utf16 = true});
  // One handle holds all three languages, split at the mark. It is resolved again after each
  // change, so the choice is made on reading and not when the text is stored. The numbers do not
  // follow the order of the parts: 3 gives the first and 1 the second.
  const u32 text = game.script.text("jp※cn※tc");
  for (const auto& [field, expected] : {std::pair{3, "jp"}, {2, "tc"}, {0, "tc"}, {1, "cn"}}) {
    game.call({kSystem, 60}, {field});
    EXPECT_EQ(game.world().strings().resolve_string(text), expected);
  }
}

TEST(SystemCalls, TheAspectModeIsReadBackWithoutAWindow) {
  TestGame game;
  game.call("change_aspect_mode", {3});
  game.step();
  EXPECT_EQ(game.value("get_aspect_mode"), 3);
}

TEST(SystemCalls, TheListStackLosesAtLeastOnePointAndTheDebugWindowAnswersItsOldState) {
  TestGame game;
  SystemState& system = game.runtime().system;
  system.list_stack = {4, 5, 6};
  const struct {
    int count;
    size_t depth;
  } kPops[] = {{0, 2}, {-3, 1}, {10, 0}};
  // The depth carries over from case to case: 0 still pops one of three points, -3 pops one more,
  // and 10 stops at an empty stack.
  for (const auto& [count, depth] : kPops) {
    game.call("list_stack_pop_count", {count});
    EXPECT_EQ(game.value({kSystem, 53}), depth) << count;
  }
  // The last count is kept as it was given, not as the number of points really popped.
  EXPECT_EQ(system.list_pop_mode, 10);

  EXPECT_EQ(game.value("debug_window_set", {7}), 0);
  EXPECT_EQ(game.value("debug_window_set", {9}), 7);
  EXPECT_EQ(game.value("debug_window_get"), 9);
}

TEST(Services, TheAccessSetKeepsTextsButForgetsOnlyByNumber) {
  TestGame game;
  const std::set<std::string>& access = game.runtime().system.access_set;
  game.call("update_access", {"door"});
  game.call("update_access", {12});
  EXPECT_EQ(access, (std::set<std::string>{"12", "door"}));
  game.call("access_clear", {"door"});
  // The number 12 was stored as the text "12", which is why clearing by 12 works below. A text
  // operand reaches access_clear as a handle, whose number matches no entry.
  EXPECT_EQ(access.size(), 2U) << "a text is cleared by the number of its operand";
  // Called with no operand it answers 1 and does not empty the set, as "door" is still there at
  // the end.
  EXPECT_EQ(game.value("access_clear"), 1);
  game.call("access_clear", {12});
  EXPECT_EQ(access, std::set<std::string>{"door"});
}

// The second message overwrites the first, so 5 is never seen again. The skip is refused while 12
// is pending and waits beside it, so get_message gives 1, then 7, then -1 once nothing is left.
TEST(Messages, ANewOneReplacesTheOldButARefusedSkipJoinsIt) {
  TestGame game;
  game.script.idle();
  const u32 address = game.script.address();
  const gamekit::Point second = game.script.here();
  game.call("create_message", {5});
  game.call("create_message", {second});
  EXPECT_EQ(game.value("get_message_param", {2}), address);
  EXPECT_EQ(game.value("get_message_param", {-1}), 0);
  game.call("create_message", {12});
  game.call("skip_set", {1});
  EXPECT_EQ(game.value("skip_is"), 0);
  for (const int slot : {1, 7, -1}) EXPECT_EQ(game.value("get_message"), slot);
}

TEST(Random, CyclesItsTableWithinEitherOrderOfBounds) {
  TestGame game;
  game.runtime().random = RandomTable::from_seed(1);  // 41, 18467, 6334...
  // The full range spans 2^32 values, which does not fit in 32 bits; the sum must still come out
  // as the minimum plus 41.
  EXPECT_EQ(game.value("random", {INT32_MIN, INT32_MAX}), INT32_MIN + 41);
  // Swapped bounds mean 1 to 5: 18467 % 5 is 2, and 1 + 2 gives 3. The next line takes 6334 % 10,
  // which is 4, and -10 + 4 gives -6.
  EXPECT_EQ(game.value("random", {5, 1}), 3);
  EXPECT_EQ(game.value("random", {-10, -1}), -6);
  // A draw between equal bounds still uses up an entry. Three draws above and 2045 here finish the
  // table of 2048, so the next one starts again at 41.
  for (int i = 3; i < 2048; ++i) game.call("random", {0, 0});
  EXPECT_EQ(game.value("random", {0, 99}), 41);
}

TEST(Services, SizesComeInMebibytesWithTheirHighHalfInTemporaryMemory) {
  struct BigHost : HostQueries {
    std::optional<u64> memory_status_query(u32 selector) const override {
      // In mebibytes this is 2 * 2^32 + 5, so the low half is 5 and the high half is 2. Selector 0
      // gives a plain number that must not be scaled.
      return selector == 0 ? 37 : (u64{2} << 32 | 5) << 20;
    }
  };
  TestGame game({.newer_dialect = true});
  game.world().host = std::make_unique<BigHost>();
  EXPECT_EQ(game.value("memory_status", {4, 1}), 5);
  EXPECT_EQ(game.runtime().vm.temp_mem[4], 2U);
  // An index just past the bank must be dropped rather than make temp_mem grow.
  EXPECT_EQ(game.value("memory_status", {kBankWords, 0}), 37) << "the load is a percentage";
  EXPECT_EQ(game.runtime().vm.temp_mem.size(), kBankWords);
  EXPECT_EQ(game.value("disk_status", {-1, 2}), 0);
}

TEST(Services, TextsReachTheScriptThroughTheBank) {
  TestGame game({.newer_dialect = true});
  game.folder.write("SYSTEM.INI", "[Game]\nHero=Ada\n");
  game.runtime().system.open_files.push_back({.strings = {{8, "eight"}}});
  const auto text = [&](i32 handle) { return game.world().strings().resolve_string(handle); };
  // HERO and game find Hero and [Game], so sections and keys match without regard to case. The
  // returned handle is the destination for the calls below.
  const i32 dst = game.value("sz_buf", {0, "", "nobody", "HERO", "game"});
  EXPECT_EQ(text(dst), "Ada");
  EXPECT_EQ(text(game.value("sz_buf", {dst, "", "nobody", "foe", "game"})), "nobody");

  game.call("string_substr_bytes", {-1, 2, "日本語", dst});
  game.call("string_substr_bytes", {3, 0, "日本語", dst});
  EXPECT_EQ(text(dst), "本語") << "half a character is not stored";

  // The high bit of the text number is ignored, so this asks for number 8. Files count from 1.
  EXPECT_EQ(text(game.value("file_string", {dst, 0x80000008, 1})), "eight");
  game.call("close_file_not_handle", {1});
  EXPECT_EQ(game.value("file_string", {dst, 8, 1}), 0);

  Words& stack = game.runtime().main.value_stack;
  stack.assign(8, kEmptyString);
  // The 5 is the length of "eight": the failed file_string above left the destination alone.
  EXPECT_EQ(game.value("strlen", {dst}), 5);
  EXPECT_EQ(stack.size(), 1U) << "the padding goes with the text";
}

}  // namespace
}  // namespace tova::test
