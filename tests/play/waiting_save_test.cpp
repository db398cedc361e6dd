// Saves made while the main script is inside a call that waits by running again, each loaded in a
// second process: the load goes back into that wait, and what the script pushed before the call
// is still on its stack.
#include <gmock/gmock.h>

#include <functional>

#include "gamekit/movie_writer.h"
#include "harness/script_reports.h"
#include "save/portable_save.h"
#include "save/sample_native_save.h"
#include "save/slot_file.h"
#include "support/sound_files.h"

namespace tova::test {
namespace {

using gamekit::Point;
using gamekit::ScriptBuilder;
using gamekit::var;
using testing::HasSubstr;

// Who saves while the main script waits: the thread, a callback that F1 enters, or a routine that
// such a callback calls.
enum class Saver { Thread, Callback, Routine };

std::string_view name_of(Saver saver) {
  constexpr std::string_view kNames[] = {"the thread", "a callback", "a routine of a callback"};
  return kNames[static_cast<size_t>(saver)];
}

// The input that has the saver save, some frames into the wait.
std::string input_for(Saver saver) { return saver == Saver::Thread ? "" : "--key 8:F1"; }

// Loads slot 3 when there is one, then starts the saver.
void begin_game(ScriptBuilder& s, Saver saver, Point at) {
  s.when(s.call("is_save", {3}), [&] { s.call("load", {3}); });
  if (saver == Saver::Thread) {
    s.call("create_thread", {at});
  } else {
    s.call("system_btn_set", {0, at, 4});
  }
}

void write_saver(ScriptBuilder& s, Saver saver, Point at) {
  const auto save = [&] {
    s.call("savepoint", {0});
    s.call("save", {1, 3});
  };
  s.place(at);
  if (saver == Saver::Thread) {
    // The thread runs only in the frames in which the main script does.
    for (int frame = 0; frame < 2; ++frame) s.call(gamekit::kNextFrame);
    save();
    s.idle();
  } else if (saver == Saver::Callback) {
    save();
    s.ret();
  } else {
    const Point routine = s.point();
    s.gosub(routine);
    s.ret();
    s.place(routine);
    save();
    s.ret();
  }
}

// How long the wait has run since the game started, then what is on top of the stack.
void report_time_and_stack(ScriptBuilder& s) {
  report(s, s.call("wait_sync_get_time"));
  s.op(Opcode::Pop);
  s.word(var(3).raw);
  report(s, var(3));
}

// What a loaded game reported: how long it waited, and the 55 that it pushed before the call.
struct AfterLoad {
  u32 waited_ms = 0;
  u32 on_the_stack = 0;
};

AfterLoad play_save_and_load(TestGame& game, Saver saver,
                             const std::string& input_after_load = "") {
  const ProgramRun loaded = play_and_load(game, 120, input_for(saver), input_after_load);
  EXPECT_EQ(loaded.exit_code, 0) << loaded.out;
  EXPECT_THAT(loaded.out, testing::Not(HasSubstr("fault")));
  const std::vector<u32> seen = numbers_reported(loaded.log);
  if (seen.size() != 2) {
    ADD_FAILURE() << "reported: " << reports(loaded.log) << "\n" << loaded.out;
    return {};
  }
  return {seen[0], seen[1]};
}

constexpr i32 kChannel = 2;

// A call that waits by running again, what it needs first, and how long a loaded game waits in
// it: as long as what it waits for is still there after the load. Banks of actions are; movies,
// voices and sounds are not, for the load ends at the next frame every sound that the save does
// not hold, the one that a play call with the wait flag starts again among them.
struct WaitingCall {
  std::string_view name;
  bool newer_dialect = false;
  std::function<void(TestGame&)> prepare;
  std::function<void(ScriptBuilder&)> wait;
  u32 waits_at_least_ms = 0;
  std::string input_after_load;
};

void a_movie_in_slot_3(TestGame& game) {
  game.folder.write("lamp.mpg", gamekit::encode_movie(300, [](u32) {
                      return gamekit::flat_image(16, 16, 0xFF4080C0);
                    }));
  game.script.call("sp_set_ex", {0, 0, 0, 3, "lamp"});
  game.script.call("msp_play", {1, 3});
}

void a_second_of_sound(TestGame& game) { game.folder.write("boom.wav", flat_wave(1000, 0.1)); }

void a_voice(TestGame& game) {
  a_second_of_sound(game);
  game.script.call({call_group::kVoice, 0}, {0, 0, "boom", 0});
}

void a_channel(TestGame& game) {
  a_second_of_sound(game);
  game.script.call("se_load", {0, kChannel, "boom"});
}

void a_sounding_channel(TestGame& game) {
  a_second_of_sound(game);
  game.script.call("se_play_ex", {0, 0, 0, "boom", kChannel});
}

void a_bank_for_a_second(TestGame& game) {
  game.script.call("action_position", {1000, 0, 0, 100, 1, 0});
  game.script.call("action_run", {1000, 0});
}

void a_plate(TestGame& game) {
  game.folder.write_png("sheet", gamekit::flat_image(100, 120, 0xFF808080));
}

// Its one option leads on from the commit; a loaded game waits for it to be chosen.
void a_choice(ScriptBuilder& s) {
  const Point chosen = s.point();
  s.call("select_init", {0, 0xFF0000, 0xFFFFFF, "sheet"});
  s.call("select", {0});
  s.call("select_set", {0, 3, 100, 200, chosen, "Go"});
  s.call("select_commit");
  s.place(chosen);
}

const WaitingCall kWaitingCalls[] = {
    {"msp_wait", false, a_movie_in_slot_3, [](ScriptBuilder& s) { s.call("msp_wait", {3}); }},
    {"voice_wait", false, a_voice,
     [](ScriptBuilder& s) {
       s.call({call_group::kVoice, 18}, {0});
     }},
    {"se_wait", true, a_sounding_channel, [](ScriptBuilder& s) { s.call("se_wait", {kChannel}); }},
    {"se_play", true, a_channel,
     [](ScriptBuilder& s) {
       s.call("se_play", {0, sound_flag::kWait, kChannel});
     }},
    {"se_play_ex", true, a_second_of_sound,
     [](ScriptBuilder& s) {
       s.call("se_play_ex", {0, 0, sound_flag::kWait, "boom", kChannel});
     }},
    {"se_play_ch_ex", true, a_second_of_sound,
     [](ScriptBuilder& s) {
       s.call("se_play_ch_ex", {0, 100, 0, 0, sound_flag::kWait, "boom", kChannel});
     }},
    {"action_sync_wait", false, a_bank_for_a_second,
     [](ScriptBuilder& s) { s.call("action_sync_wait", {0}); }, 900},
    {"select_commit", false, a_plate, a_choice, 0, "--click 60:250,110"},
};

// Whichever script saves, and however deep in a callback, the load runs the call as its first run
// would, with the values that this took given back: none is taken twice, and none is lost.
TEST(WaitingSave, EachCallThatRunsAgainLoadsBackIntoItsWait) {
  for (const WaitingCall& waiting : kWaitingCalls) {
    for (const Saver saver : {Saver::Thread, Saver::Callback}) {
      SCOPED_TRACE(fmt::format("{}, saved by {}", waiting.name, name_of(saver)));
      TestGame game({.newer_dialect = waiting.newer_dialect});
      ScriptBuilder& s = game.script;
      const Point at = s.point();
      begin_game(s, saver, at);
      waiting.prepare(game);
      s.push(55);
      waiting.wait(s);
      report_time_and_stack(s);
      s.idle();
      write_saver(s, saver, at);

      const AfterLoad after = play_save_and_load(game, saver, waiting.input_after_load);
      EXPECT_GE(after.waited_ms, waiting.waits_at_least_ms);
      EXPECT_EQ(after.on_the_stack, 55U);
    }
  }
}

// The return stack holds the wait, the callback and the routine that saved.
TEST(WaitingSave, ASyncWaitLoadsBackUnderARoutineOfACallback) {
  TestGame game;
  ScriptBuilder& s = game.script;
  const Point at = s.point();
  begin_game(s, Saver::Routine, at);
  a_bank_for_a_second(game);
  s.push(55);
  s.call("action_sync_wait", {0});
  report_time_and_stack(s);
  s.idle();
  write_saver(s, Saver::Routine, at);

  const AfterLoad after = play_save_and_load(game, Saver::Routine);
  EXPECT_GE(after.waited_ms, 900U);
  EXPECT_EQ(after.on_the_stack, 55U);
}

// A file that an engine wrote which kept the bank of the main script's action_sync_wait in place of
// the value that the call took: its stack is without it, and the load finds the wait where the
// script resumes, or where it returns to, however deep.
TEST(WaitingSave, AFileThatHoldsTheBankOfASyncWaitLoadsIntoThatWait) {
  for (const bool in_a_routine : {false, true}) {
    SCOPED_TRACE(in_a_routine ? "two returns down" : "where it resumes");
    TestGame game;
    ScriptBuilder& s = game.script;
    s.when(s.call("is_save", {3}), [&] { s.call("load", {3}); });
    s.end();
    const u32 routine_return = s.address();
    s.ret();
    const u32 callback_return = s.address();
    s.ret();
    const u32 call_pc = s.address();
    s.call("action_sync_wait");
    report_time_and_stack(s);
    s.idle();

    SaveSnapshot save;
    save.resume_pc = in_a_routine ? routine_return : call_pc;
    if (in_a_routine) save.return_stack = {call_pc, callback_return};
    save.value_stack = {55};
    ActionBank& running = save.action_snapshot.state.banks[0];
    running.mode = BankMode::Run;
    running.duration_or_cycles = 1000;
    save.action_snapshot.sync_wait_bank = 0;
    game.folder.write("save/" + save_slot_file_name(3), write_portable_save(save).value());

    const ProgramRun loaded = game.play("--frames 120");
    EXPECT_EQ(loaded.exit_code, 0) << loaded.out;
    const std::vector<u32> seen = numbers_reported(loaded.log);
    ASSERT_EQ(seen.size(), 2U) << reports(loaded.log) << "\n" << loaded.out;
    EXPECT_GE(seen[0], 900U);
    EXPECT_EQ(seen[1], 55U);
  }
}

// The main script waits on bank 0 and a callback that F1 entered on bank 1 when the thread saves:
// the load gives each wait its own bank, the callback's first.
TEST(WaitingSave, TwoSyncWaitsAtOnceLoadBackEachIntoItsOwn) {
  TestGame game;
  ScriptBuilder& s = game.script;
  const Point saver = s.point();
  const Point callback = s.point();
  begin_game(s, Saver::Thread, saver);
  s.call("system_btn_set", {0, callback, 4});
  s.call("action_position", {1000, 0, 0, 100, 1, 0});
  s.call("action_run", {1000, 0});
  s.call("set_active_action", {1});
  s.call("action_position", {1500, 0, 0, 100, 1, 0});
  s.call("action_run", {1500, 1});
  s.push(55);
  s.call("action_sync_wait", {0});
  report_time_and_stack(s);
  s.idle();
  s.place(callback);
  s.call("action_sync_wait", {1});
  report(s, s.call("wait_sync_get_time"));
  s.ret();
  s.place(saver);
  for (int frame = 0; frame < 3; ++frame) s.call(gamekit::kNextFrame);
  s.call("savepoint", {0});
  s.call("save", {1, 3});
  s.idle();

  const ProgramRun loaded = play_and_load(game, 150, "--key 2:F1");
  EXPECT_EQ(loaded.exit_code, 0) << loaded.out;
  const std::vector<u32> seen = numbers_reported(loaded.log);
  ASSERT_EQ(seen.size(), 3U) << reports(loaded.log) << "\n" << loaded.out;
  EXPECT_GE(seen[0], 1300U) << "the callback waited for bank 1";
  EXPECT_GE(seen[1], seen[0]) << "then the main script for bank 0";
  EXPECT_EQ(seen[2], 55U);
}

// The stopwatch of wait_sync_release is one, whichever script reads it: the thread starts a
// release of 500 ms, and the main script, 200 ms into it, waits the remaining 300.
TEST(WaitingSave, TheScriptsShareTheStopwatchOfASyncRelease) {
  TestGame game;
  ScriptBuilder& s = game.script;
  const Point worker = s.point();
  s.call("create_thread", {worker});
  s.call(gamekit::kNextFrame);  // the thread's first turn comes with the main script's next
  s.call("wait_time_push");
  s.call("wait", {0, 200});
  s.call("wait_sync_release", {5000});
  report(s, s.call("wait_time_pop"));
  s.idle();
  s.place(worker);
  s.call("wait_sync_release", {500});
  s.idle();

  const ProgramRun run = game.play("--frames 400");
  const std::vector<u32> seen = numbers_reported(run.log);
  ASSERT_EQ(seen.size(), 1U) << reports(run.log);
  EXPECT_GE(seen[0], 500U);
  EXPECT_LT(seen[0], 1000U) << "the main script's own 5000 ms were not taken";
}

// How the main script waits for a click. `wait_click` waits only while a line is shown, so a line
// that a click passes comes first.
struct ClickWait {
  std::string_view name;
  std::function<void(ScriptBuilder&)> wait;
  bool after_a_line = false;
  bool timed = false;
};

void show_line(ScriptBuilder& s, const char* call, u32 line_id) {
  s.call(call, {0, s.text("AA", line_id), kEmptyString, kEmptyString});
}

const ClickWait kClickWaits[] = {
    {"a line", [](ScriptBuilder& s) { show_line(s, "text", 7); }},
    {"wait(-5, 1)",
     [](ScriptBuilder& s) {
       s.call("wait", {1, -5});
     }},
    {"wait_click", [](ScriptBuilder& s) { s.call("wait_click"); }, true},
    {"wait(800, 1)",
     [](ScriptBuilder& s) {
       s.call("wait", {1, 800});
     },
     false, true},
};

// Where the script stands in the wait: a routine's is two returns from the top, and a callback's
// routine, entered by F2 while the main script waits for a click of its own, three.
enum class Place { Top, Routine, RoutineOfACallback };

// Who saves, from F1's callback, which parks the wait: the callback, storing the snapshot that the
// line took, as the main script armed the savepoint before it, or arming the savepoint itself; or
// the thread, while the callback stands in a sync wait of a second.
enum class ClickSaver { LineSnapshot, Callback, Thread };

struct ClickWaitCase {
  const ClickWait& kind;
  Place place;
  ClickSaver saver;
};

std::string describe(const ClickWaitCase& c) {
  constexpr std::string_view kPlaces[] = {"at the top", "in a routine", "in a callback's routine"};
  constexpr std::string_view kSavers[] = {"the line's snapshot", "a callback", "the thread"};
  return fmt::format("{} {}, saved by {}", c.kind.name, kPlaces[static_cast<size_t>(c.place)],
                     kSavers[static_cast<size_t>(c.saver)]);
}

// F1 comes at frame 30, 480 ms into a wait of 800 that began at once.
void write_click_wait_game(TestGame& game, const ClickWaitCase& c) {
  ScriptBuilder& s = game.script;
  const Point callback_of_f1 = s.point();
  const Point thread = s.point();
  const Point routine = s.point();
  s.when(s.call("is_save", {3}), [&] { s.call("load", {3}); });
  s.call("system_btn_set", {0, callback_of_f1, 4});
  if (c.saver == ClickSaver::Thread) {
    s.call("create_thread", {thread});
    s.call(gamekit::kNextFrame);  // the thread's first turn comes with the main script's next
  }
  if (c.saver == ClickSaver::LineSnapshot) s.call("savepoint", {0});
  if (c.place == Place::Top) {
    s.jump(routine);
  } else if (c.place == Place::Routine) {
    s.gosub(routine);
    s.idle();
  } else {
    const Point callback = s.point();
    s.call("system_btn_set", {0, callback, 5});
    s.call("wait", {1, -5});
    report(s, 1);
    s.idle();
    s.place(callback);
    s.gosub(routine);
    s.ret();
  }

  s.place(routine);
  if (c.kind.after_a_line) show_line(s, "text_a", 8);
  c.kind.wait(s);
  report(s, s.call("wait_sync_get_time"));
  if (c.place == Place::Top) s.idle();
  s.ret();

  s.place(callback_of_f1);
  if (c.saver == ClickSaver::Thread) {
    a_bank_for_a_second(game);
    s.call("action_sync_wait", {0});
  } else {
    if (c.saver == ClickSaver::Callback) s.call("savepoint", {0});
    s.call("save", {1, 3});
  }
  s.ret();

  s.place(thread);
  // The thread runs only in the frames in which the main script does, here F1's callback.
  s.call("wait", {450});
  s.call("savepoint", {0});
  s.call("save", {1, 3});
  s.idle();
}

std::vector<ClickWaitCase> click_wait_cases() {
  std::vector<ClickWaitCase> cases;
  for (const ClickWait& kind : kClickWaits) {
    for (const Place place : {Place::Top, Place::Routine, Place::RoutineOfACallback}) {
      for (const ClickSaver saver :
           {ClickSaver::LineSnapshot, ClickSaver::Callback, ClickSaver::Thread}) {
        if (saver == ClickSaver::LineSnapshot && kind.name != "a line") continue;
        cases.push_back({kind, place, saver});
      }
    }
  }
  return cases;
}

// Loaded with no input until frame 120, the game waits there for its click: after the rest of the
// sync wait, when the thread saved. A wait of 800 that was parked at 480 ms waits all of it again
// once the callback has returned, as it does when it is not saved.
TEST(WaitingSave, ASaveMadeInAClickWaitLoadsBackIntoThatWait) {
  for (const ClickWaitCase& c : click_wait_cases()) {
    SCOPED_TRACE(describe(c));
    TestGame game;
    write_click_wait_game(game, c);
    std::string input = c.place == Place::RoutineOfACallback ? "--key 8:F2 " : "";
    if (c.kind.after_a_line) input += "--click 16:5,5 ";
    input += "--key 30:F1 ";
    const ProgramRun first = game.play("--frames 40 " + input);
    EXPECT_THAT(first.log, HasSubstr("[trace-save] save slot=3")) << first.log;

    const ProgramRun loaded =
        game.play(c.kind.timed ? "--frames 150" : "--frames 150 --click 120:5,5");
    EXPECT_THAT(loaded.log, HasSubstr("[trace-save] load slot=3"));
    EXPECT_EQ(loaded.exit_code, 0) << loaded.out;
    const std::vector<u32> seen = numbers_reported(loaded.log);
    // The main script's own wait, beneath the callback, waits for a click of its own.
    if (seen.size() != 1) {
      ADD_FAILURE() << "reported: " << reports(loaded.log) << "\n" << loaded.log;
      continue;
    }
    if (c.kind.timed) {
      // After the thread's save, first what was left of the sync wait, most of its second.
      EXPECT_GE(seen[0], c.saver == ClickSaver::Thread ? 1500U : 800U);
    } else {
      EXPECT_GE(seen[0], 120U * 16) << "the wait ended before the click";
    }
  }
}

// Who saves while a choice waits: the thread, or F1's callback, arming the savepoint as the menu
// polls; or F1's callback, saving the savepoint that the main script armed before the menu.
enum class ChoiceSaver { Thread, Callback, ArmedBefore };

// The one option of the choice lies at (200, 100), on a grey plate.
TEST(WaitingSave, ASaveMadeWhileAChoiceWaitsLoadsBackIntoThatChoice) {
  for (const ChoiceSaver saver :
       {ChoiceSaver::Thread, ChoiceSaver::Callback, ChoiceSaver::ArmedBefore}) {
    constexpr std::string_view kNames[] = {"the thread", "a callback",
                                           "a callback, armed before the menu"};
    SCOPED_TRACE(kNames[static_cast<size_t>(saver)]);
    TestGame game;
    ScriptBuilder& s = game.script;
    a_plate(game);
    const Point at = s.point();
    const Point chosen = s.point();
    s.when(s.call("is_save", {3}), [&] { s.call("load", {3}); });
    if (saver == ChoiceSaver::Thread) {
      s.call("create_thread", {at});
    } else {
      s.call("system_btn_set", {0, at, 4});
    }
    if (saver == ChoiceSaver::ArmedBefore) s.call("savepoint", {0});
    s.call("select_init", {0, 0xFF0000, 0xFFFFFF, "sheet"});
    s.call("select", {0});
    s.call("select_set", {0, 3, 100, 200, chosen, "Go"});
    s.call("select_commit");
    report(s, 2);
    s.idle();
    s.place(chosen);
    report(s, 1);
    s.idle();
    s.place(at);
    if (saver == ChoiceSaver::Thread) {
      for (int frame = 0; frame < 3; ++frame) s.call(gamekit::kNextFrame);
    }
    if (saver != ChoiceSaver::ArmedBefore) s.call("savepoint", {0});
    s.call("save", {1, 3});
    if (saver == ChoiceSaver::Thread) s.idle();
    s.ret();

    const std::string keys = saver == ChoiceSaver::Thread ? "" : " --key 10:F1";
    ASSERT_THAT(game.play("--frames 30" + keys).log, HasSubstr("[trace-save] save slot=3"));
    const ProgramRun waiting = game.play("--frames 60" + game.dump(50));
    EXPECT_THAT(waiting.log, HasSubstr("[trace-save] load slot=3"));
    EXPECT_EQ(reports(waiting.log), "") << "the game went on as if a choice had been made";
    EXPECT_EQ(rgba_at(game.dumped(50), 205, 105), (Rgba{128, 128, 128, 255})) << "the option";
    EXPECT_EQ(reports(game.play("--frames 60 --click 30:250,110").log), "1");
  }
}

// A save of the older engine made while a line was shown resumes the main script at a click wait,
// though the thread loaded it: the thread goes on, and the main script waits.
TEST(WaitingSave, AnOlderSaveThatTheThreadLoadsHasTheMainScriptWaitForAClick) {
  TestGame game;
  ScriptBuilder& s = game.script;
  const Point loader = s.point();
  s.call("create_thread", {loader});
  s.idle();
  const u32 resume_pc = s.address();
  s.call("sp_set_ex", {0, 0, 0, 1, "#2060C0"});
  s.idle();
  s.place(loader);
  s.call("load", {-1});
  report(s, s.call("wait_sync_get_time"));
  s.idle();
  // The older engine counts from the end of the script's header.
  game.folder.write("continue.dat", sample_native_save(resume_pc - 12).bytes());

  const ProgramRun run = game.play("--frames 20 --click 10:5,5" + game.dump(8) + game.dump(20));
  ASSERT_THAT(run.log, HasSubstr("load slot=-1 imported original save"));
  const std::vector<u32> seen = numbers_reported(run.log);
  ASSERT_EQ(seen.size(), 1U) << reports(run.log);
  EXPECT_LT(seen[0], 100U) << "the thread did not wait for the click";
  EXPECT_NE(rgba_at(game.dumped(8), 5, 5), (Rgba{32, 96, 192, 255})) << "before the click";
  EXPECT_EQ(rgba_at(game.dumped(20), 5, 5), (Rgba{32, 96, 192, 255})) << "after it";
}

}  // namespace
}  // namespace tova::test
