// What a game can make the engine hold: each thing a script asks for is legal, but many of them
// must not take the machine. The games run in a bounded address space, where an unbounded total
// ends the program.
#include <gmock/gmock.h>

#include "base/byte_io.h"
#include "harness/child_process.h"
#include "harness/script_reports.h"
#include "harness/test_game.h"
#include "save/portable_save.h"
#include "save/slot_file.h"
#include "save/system_files.h"

namespace tova::test {
namespace {

using gamekit::Point;
using gamekit::var;
using testing::HasSubstr;
using testing::Not;

// Runs `body` `count` times, with variable 0 counting from 0.
void repeat(gamekit::ScriptBuilder& s, i32 count, const std::function<void()>& body) {
  s.mov(var(0), 0);
  const Point start = s.here();
  body();
  s.op(Opcode::Add, var(0), 1);
  s.mov(var(1), var(0));
  s.op(Opcode::Ge, var(1), count);
  s.jump_unless(var(1), start);
}

// Headless, with a budget that lets the script do in a few frames what a game might in hours, after
// `limits`, such as "ulimit -v 600000;".
ProgramRun run_fast(TestGame& game, std::string_view limits, std::string_view log = "warn",
                    int frames = 4, std::string_view options = "") {
  game.write_script();
  return run_tova(fmt::format("'{}' --headless --frames {} --script-budget 4000000000 {}",
                              game.folder.root().string(), frames, options),
                  fmt::format("{} QEL_LOG={} timeout 120", limits, log));
}

// The same in a bounded address space, of `memory_kib`.
ProgramRun run_bounded(TestGame& game, std::string_view memory_kib, std::string_view log = "warn") {
  return run_fast(game, fmt::format("ulimit -v {};", memory_kib), log);
}

// Texts of 1 MiB each in `count` slots of the string bank, which may hold 64 of them.
void fill_string_bank(gamekit::ScriptBuilder& s, i32 count = 63) {
  for (i32 text = 0; text < count; ++text) {
    const u32 handle = kBankHandleBit | (100 + text);
    s.call("strcpyf_string", {-1, "x", handle});
    for (int doubling = 0; doubling < 20; ++doubling) s.call("strcatf_string", {handle, handle});
  }
}

constexpr std::string_view kFullMap =
    "is refused: 4097 keys would pass the 4096 keys that a map keyed by the script may hold";

// Faces, voice units, the values of slots, autopan entries, key bindings and button groups are
// kept under whatever number the script gives. Each map takes its keys up to its bound, and then
// refuses a new one with one warning; the settings written from them stay small, and a later run
// reads them.
TEST(HoldPlay, MapsKeyedByTheScriptTakeNewKeysUpToTheirBound) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  constexpr i32 kKeys = 2'000'000;
  TestGame game;
  gamekit::ScriptBuilder& s = game.script;
  s.when_equal(s.call("get_voice_ex_volume", {5}), 30, [&] {
    report(s, s.call("get_voice_ex_volume", {5}));
    s.idle();
  });
  repeat(s, kKeys, [&] {
    s.call("face_init", {0, 0, 0, 1, var(0)});
    s.call({3, 0x22}, {7, var(0)});  // the value of a slot, a call without a name
    s.call("set_voice_ex_volume", {0, 30, var(0)});
    s.call("voice_enable", {0, 1, var(0)});
    s.call("set_voice_autopan_size_over", {0, "a", 5, var(0)});
    s.call("system_btn_set", {0, 0, var(0)});
    s.mov(var(3), var(0));
    s.op(Opcode::Add, var(3), 1 << 28);
    s.call("system_btn_enable", {1, var(3)});  // a slot never set
    s.call("btn_init", {0, 0, var(0)});
    s.call("btn_slider_begin", {0, var(0)});
    s.call("btn_slide_end", {0, var(0)});
    s.call("error_btn_expansion", {2, 0, var(0)});
  });
  s.call("savesystemdata");
  s.idle();

  const ProgramRun run = run_bounded(game, "600000");
  ASSERT_EQ(run.exit_code, 0) << run.log.substr(0, 2000);
  for (const char* map : {"face_init", "the value of a slot", "set_voice_ex_volume", "voice_enable",
                          "set_voice_autopan_size_over", "system_btn_set", "system_btn_enable",
                          "btn_init", "btn_slider_begin", "btn_slide_end", "error_btn_expansion"})
    EXPECT_EQ(count_of(run.log, fmt::format("{} {}", map, kFullMap)), 1U) << map;

  const Path settings = tova_data_dir(game.folder.root()) / "system.ini";
  EXPECT_LT(files::file_size(settings).value_or(0), kMaxSettingsBytes);
  const ProgramRun again = run_bounded(game, "600000", "debug");
  ASSERT_EQ(again.exit_code, 0) << again.log.substr(0, 2000);
  EXPECT_EQ(again.log.find("refused"), std::string::npos) << again.log.substr(0, 2000);
  EXPECT_EQ(reports(again.log), "30");
}

// The older dialect keeps an effect volume for any selector, and each change looks at them all.
TEST(HoldPlay, EffectSelectorsAreBoundedAndEachChangeLooksAtThemOnce) {
  constexpr i32 kSelectors = 50'000;
  TestGame game;
  gamekit::ScriptBuilder& s = game.script;
  repeat(s, kSelectors, [&] {
    s.call("se_set_volume", {var(0), 40});
    s.call("se_mute", {var(0), 0});
  });
  s.idle();
  // Each change once went through every selector, and through the map of mutes for each.
  const ProgramRun run = run_fast(game, "");
  ASSERT_EQ(run.exit_code, 0) << run.log.substr(0, 2000);
  for (const char* call : {"se_set_volume", "se_mute"})
    EXPECT_EQ(count_of(run.log, fmt::format("{} {}", call, kFullMap)), 1U) << call;
}

// A list of lines is read where it lies, and a file longer than its kind needs is refused before it
// is read: one of many empty lines once cost many times its size.
TEST(HoldPlay, ListsOfLinesCostNoMoreThanTheirKindNeeds) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  constexpr u64 kLong = u64{64} << 20;
  const std::string lines(kLong, '\n');
  struct Case {
    const char* file;
    bool sparse;  // of zeros, which take no disk
    int exit_code;
    const char* warning;
  };
  for (const Case& c : {
           Case{"archive.dat", true, 1, "archive.dat is too large: 67108864 bytes"},
           Case{"SYSTEM.INI", false, 0, "SYSTEM.INI open failed"},
           Case{"save/tova_data/system.ini", false, 0, "ignoring portable system data"},
       }) {
    TestGame game;
    game.script.idle();
    if (c.sparse) {
      game.folder.write(c.file, "");
      std::filesystem::resize_file(game.folder.root() / c.file, kLong);
    } else {
      game.folder.write(c.file, lines);
    }
    const ProgramRun run = run_bounded(game, "1000000");
    EXPECT_EQ(run.exit_code, c.exit_code) << c.file << run.log.substr(0, 2000);
    EXPECT_THAT(run.log, HasSubstr(c.warning)) << c.file;
  }
}

// The data folder holds what the game shipped or an earlier run left there: the lines read and the
// settings are taken up to their bounds, and what the game writes back stays within them.
TEST(HoldPlay, SystemDataInTheSaveFolderIsTakenUpToItsBounds) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  constexpr u32 kIds = 12'000'000;
  constexpr i32 kUnits = 30'000;
  TestGame game;
  std::string settings;
  for (i32 unit = 0; unit < kUnits; ++unit)
    settings += fmt::format("voice_ex_volume_percent_{}=30\n", unit);
  ASSERT_LT(settings.size(), kMaxSettingsBytes);
  game.folder.write("save/tova_data/system.ini", settings);
  ByteWriter ids;
  ids.append("TOVARLIN").write<u32>(1).write<u32>(kIds);
  for (u32 id = 0; id < kIds; ++id) ids.write<u32>(id * 3);
  game.folder.write("save/tova_data/read_lines.bin", ids.bytes());
  gamekit::ScriptBuilder& s = game.script;
  report(s, s.call("get_voice_ex_volume", {4095}));
  report(s, s.call("get_voice_ex_volume", {4096}));
  s.call("savesystemdata");
  s.idle();

  const ProgramRun run = run_bounded(game, "700000", "debug");
  ASSERT_EQ(run.exit_code, 0) << run.log.substr(0, 2000);
  EXPECT_THAT(run.log, HasSubstr(fmt::format("read_lines.bin is refused: {} ids would pass the "
                                             "2097152 ids that the lines already read may hold",
                                             kIds)));
  EXPECT_THAT(run.log, HasSubstr(fmt::format("a setting of system.ini {}", kFullMap)));
  EXPECT_EQ(reports(run.log), "30 50");  // the voice volume stands in for a unit not kept
  const Path data = tova_data_dir(game.folder.root());
  EXPECT_EQ(files::file_size(data / "read_lines.bin").value_or(0), 16 + 4 * (u64{1} << 21));
  EXPECT_LT(files::file_size(data / "system.ini").value_or(0), kMaxSettingsBytes);
}

// A sprite whose picture changes while the scene holds all that it may keeps the picture that it
// has. Each such refusal was a warning, so a script that draws a text into one in a loop, or a
// movie that shows a frame each frame, filled the log: it is one until the bound grants again.
TEST(HoldPlay, ASpriteWhoseNewPictureDoesNotFitKeepsItsOwnWithOneWarning) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  TestGame game({.newer_dialect = true});
  gamekit::ScriptBuilder& s = game.script;
  s.call("sptext", {0, 0, 0, "A", 10});
  // Three pictures of 256 MiB and one of 255 MiB: all but 1 MiB of the pictures of the scene.
  game.folder.write_png("huge0.png", gamekit::flat_image(8192, 8192, 0xFF0000FF));
  game.folder.write_png("huge3.png", gamekit::flat_image(8192, 8160, 0xFF0000FF));
  for (int i = 0; i < 4; ++i) {
    if (i == 1 || i == 2) {
      std::filesystem::copy_file(game.folder.root() / "huge0.png",
                                 game.folder.root() / fmt::format("huge{}.png", i));
    }
    s.call("sp_set_ex", {0, 0, 0, i + 1, fmt::format("huge{}", i)});
  }
  repeat(s, 20, [&] { s.call("sptext", {0, 0, 0, "<s200>" + std::string(60, 'A'), 10}); });
  report(s, s.call("sptext", {0, 0, 0, "B", 10}));
  s.idle();

  const ProgramRun run = run_fast(game, "ulimit -v 2500000;", "debug", 12);
  ASSERT_EQ(run.exit_code, 0) << run.log.substr(0, 3000);
  EXPECT_EQ(count_of(run.log, "MiB that the pictures of a scene may hold"), 1U)
      << run.log.substr(0, 3000);
  EXPECT_THAT(run.log, HasSubstr("picture for sprite 1 is refused: "));
  EXPECT_EQ(reports(run.log), "1") << "a picture that fits is taken";
}

// A filter keeps the unfiltered pixels beside the filtered copy, and that copy is a picture of the
// scene as well: four pictures that fill the bound are left unfiltered, with one warning, where
// each copy was made past the bound and the save that followed found no memory.
TEST(HoldPlay, AFilteredPictureCountsItsCopyInThePicturesBound) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  TestGame game({.newer_dialect = true});
  gamekit::ScriptBuilder& s = game.script;
  game.folder.write_png("huge0.png", gamekit::flat_image(8192, 8192, 0xFF0000FF));
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      std::filesystem::copy_file(game.folder.root() / "huge0.png",
                                 game.folder.root() / fmt::format("huge{}.png", i));
    }
    s.call("sp_set_ex", {0, 0, 0, i + 1, fmt::format("huge{}", i)});
  }
  s.call("set_filter", {1, -1});  // sepia, on every slot below 128
  s.call("savepoint", {0});
  s.call("save", {0, 3});
  s.idle();

  const ProgramRun run = run_fast(game, "ulimit -v 2200000;", "warn", 8);
  ASSERT_EQ(run.exit_code, 0) << run.log.substr(0, 3000);
  EXPECT_EQ(count_of(run.log, "set_filter of a 8192x8192 picture is refused: "), 1U) << run.log;
  EXPECT_THAT(run.log, HasSubstr("MiB that the pictures of a scene may hold"));
  EXPECT_THAT(run.log, Not(HasSubstr("not enough memory")));
  EXPECT_TRUE(std::filesystem::exists(game.folder.root() / "save/save003.dat"));
}

// The target render's picture, and the copy of the parent's pixels where another sprite shows them
// too, are pictures of the scene as well. Where the scene holds nearly all that it may, the render
// is refused with one warning however often the script asks, the parent keeps its picture and the
// call answers 0; both were made past the bound with no word.
TEST(HoldPlay, TheTargetRenderIsHeldInThePicturesBound) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  struct Case {
    const char* refused;
    u32 filler_rows;  // of a picture 8192 wide, beside three of 8192 x 8192: it leaves room for
    bool shared;      // neither the render nor the copy, or for the render alone
  };
  for (const Case& c : {Case{"the render", 8024, false}, Case{"the copy", 7910, true}}) {
    SCOPED_TRACE(c.refused);
    TestGame game({.newer_dialect = true});
    gamekit::ScriptBuilder& s = game.script;
    game.folder.write_png("huge.png", gamekit::flat_image(8192, 8192, 0xFF0000FF));
    game.folder.write_png("filler.png", gamekit::flat_image(8192, c.filler_rows, 0xFF0000FF));
    game.folder.write_png("dot.png", gamekit::flat_image(8, 8, 0xFFFF0000));
    for (int slot = 10; slot < 14; ++slot) {
      s.call("sp_set_ex", {0, 0, 0, slot, slot < 13 ? "huge" : "filler"});
      s.call("sp_hide", {slot});
    }
    s.call("sp_set_ex", {0, 0, 0, 1, "#FF00FF00"});  // the parent, the whole screen
    if (c.shared) s.call("get_backbuffer", {1});     // which shows the parent's pixels
    s.call("sp_set_ex", {0, 0, 0, 2, "dot"});
    s.call("sp_hide", {2});
    s.call("sp_target_render_add", {0, 2, 1});
    repeat(s, 5, [&] { report(s, s.call("sp_target_render_run", {0, 1})); });
    report(s, 7);
    s.idle();

    const ProgramRun run = run_fast(game, "ulimit -v 2400000;", "debug", 10, game.dump(9));
    ASSERT_EQ(run.exit_code, 0) << run.log.substr(0, 3000);
    EXPECT_EQ(count_of(run.log, "sp_target_render_run of a 1280x720 picture is refused: "), 1U)
        << run.log.substr(0, 3000);
    EXPECT_THAT(run.log, HasSubstr("that the pictures of a scene may hold"));
    EXPECT_EQ(reports(run.log), "0 0 0 0 0 7");
    EXPECT_EQ(rgba_at(game.dumped(9), 640, 360), (Rgba{0, 255, 0, 255})) << "the parent as it was";
  }
}

// A slot's record is small, but a script that emptied a new slot number each call grew without end,
// a mebibyte a second, and each frame walked every record. Emptying a slot that has no record now
// makes none, and a new slot past the bound is refused with one warning.
TEST(HoldPlay, TheSpriteSlotsAreBounded) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  constexpr i32 kMostSlots = 65536;
  TestGame game;
  game.folder.write_png("dot.png", gamekit::flat_image(1, 1, 0xFF00FF00));
  gamekit::ScriptBuilder& s = game.script;
  repeat(s, 3'000'000, [&] { s.call("sp_set", {0, 0, var(0), "#"}); });
  repeat(s, kMostSlots + 100, [&] { s.call("sp_set", {0, 0, var(0), "dot"}); });
  s.idle();

  const ProgramRun run = run_bounded(game, "600000");
  ASSERT_EQ(run.exit_code, 0) << run.log.substr(0, 3000);
  EXPECT_THAT(run.log, Not(HasSubstr("not enough memory")));
  EXPECT_EQ(count_of(run.log, "slots that the sprite slots may hold"), 1U)
      << run.log.substr(0, 3000);
  EXPECT_THAT(run.log, HasSubstr(fmt::format("sp_set slot={} is refused: {} slots would pass",
                                             kMostSlots, kMostSlots + 1)));
}

// Every call that keeps something for a slot makes its record through the same door as sp_set, so
// a loop over new slot numbers stops at the bound with one warning, where the record of each such
// call grew without end; a call that only empties a slot that has nothing makes none.
TEST(HoldPlay, EveryCallThatKeepsSomethingForASlotIsWithinTheSpriteSlotsBound) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  constexpr i32 kMostSlots = 65536;
  struct Case {
    const char* call;
    std::vector<gamekit::Argument> args;  // var(0) is the new slot number
    bool keeps = true;
  };
  const Case cases[] = {
      {"sp_set_scale", {150, var(0)}},
      {"set_aspect_position_type", {1, var(0)}},
      {"sp_transition", {100, 1, var(0)}},
      {"face_set", {0, 0, var(0), "none"}},  // the face of each number is in the slot of its number
      {"sp_create", {var(0)}},               // a picture of its own in each
      {"face_cls", {var(0)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    TestGame game;
    repeat(game.script, 3'000'000, [&] { game.script.call(c.call, c.args); });
    game.script.idle();
    const ProgramRun run = run_bounded(game, "600000");
    ASSERT_EQ(run.exit_code, 0) << run.log.substr(0, 3000);
    EXPECT_THAT(run.log, Not(HasSubstr("not enough memory")));
    EXPECT_EQ(count_of(run.log, "slots that the sprite slots may hold"), c.keeps ? 1U : 0U)
        << run.log.substr(0, 3000);
    if (c.keeps) {
      EXPECT_THAT(run.log, HasSubstr(fmt::format("{} slot={} is refused: {} slots would pass",
                                                 c.call, kMostSlots, kMostSlots + 1)));
    }
  }
}

// A script that writes an oversized profile entry in a loop is warned of once, and again only after
// an entry has fitted, not on every call.
TEST(HoldPlay, AnOversizedProfileEntryIsWarnedOfOnceUntilOneFits) {
  TestGame game;
  gamekit::ScriptBuilder& s = game.script;
  const auto write = [&](const std::string& value) {
    s.call("writeprivateprofilestring", {"SYSTEM.INI", value, "key", "section"});
  };
  const std::string large(9000, 'x');
  repeat(s, 1000, [&] { write(large); });
  write("fits");
  repeat(s, 1000, [&] { write(large); });
  s.idle();
  const ProgramRun run = run_fast(game, "");
  EXPECT_EQ(run.exit_code, 0) << run.log.substr(0, 2000);
  EXPECT_EQ(count_of(run.log, "profile limit reached"), 2U);
}

// Saves whose files cannot be written are held in memory, and so are checkpoints, each with its own
// copy of the script's texts. A game with a full string bank that saves again and again is held to
// the budget of what they keep, and told which are not kept.
TEST(HoldPlay, SavesAndCheckpointsHeldInMemoryCountAllThatTheyHold) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  constexpr i32 kSaves = 14;
  TestGame game({.newer_dialect = true});
  game.folder.write("save", "a file");  // where the saves and the data folder would go
  gamekit::ScriptBuilder& s = game.script;
  s.call("history_secondary_icon_enable", {0, 0, 1});
  fill_string_bank(s);
  repeat(s, kSaves, [&] {
    s.call("savepoint", {0});
    s.call("save", {0, var(0)});
    s.call("history_save");
  });
  s.idle();

  const ProgramRun run = run_fast(game, "ulimit -v 1800000;", "warn", 12);
  ASSERT_EQ(run.exit_code, 1) << "the saves held are lost at the end" << run.log.substr(0, 3000);
  EXPECT_THAT(run.log, Not(HasSubstr("save slot=0 in memory")));
  EXPECT_THAT(run.log, Not(HasSubstr("history checkpoint 1 in memory")));
  // The rest are refused, with one warning, as none is held after the first refusal.
  EXPECT_EQ(count_of(run.log, " in memory is refused: "), 1U) << run.log.substr(0, 3000);
  EXPECT_THAT(run.log, HasSubstr("MiB that the saves and checkpoints held in memory may hold"));
}

// Checkpoint files are never deleted, and a game may take one every frame: the folder holds at most
// its bound, past which a checkpoint is held only while the backlog names it.
TEST(HoldPlay, TheCheckpointFolderIsKeptWithinItsBound) {
  constexpr u32 kMostFiles = 16384;
  struct Case {
    bool many_files;  // or one very large
    const char* warning;
  };
  for (const Case& c : {Case{true, "16385 files would pass the 16384 files"},
                        Case{false, "MiB would pass the 16384 MiB"}}) {
    TestGame game({.newer_dialect = true});
    const Path folder = tova_data_dir(game.folder.root()) / "history";
    if (c.many_files) {
      for (u32 id = 1; id <= kMostFiles; ++id)
        game.folder.write(fmt::format("save/tova_data/history/hist{:08x}.dat", id), "");
    } else {
      game.folder.write("save/tova_data/history/hist00000001.dat", "");
      std::filesystem::resize_file(folder / "hist00000001.dat", u64{16} << 30);  // sparse
    }
    gamekit::ScriptBuilder& s = game.script;
    s.call("history_secondary_icon_enable", {0, 0, 1});
    s.forever([&] {
      s.call("history_save");
      s.call(gamekit::kNextFrame);
    });
    game.write_script();
    const ProgramRun run = run_tova(
        fmt::format("'{}' --headless --frames 40", game.folder.root().string()), "QEL_LOG=warn");
    ASSERT_EQ(run.exit_code, 0) << run.log.substr(0, 3000);
    EXPECT_EQ(count_of(run.log, "a new history checkpoint file is refused: "), 1U) << run.log;
    EXPECT_THAT(run.log, HasSubstr(c.warning));
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      files += entry.is_regular_file();
    EXPECT_EQ(files, c.many_files ? kMostFiles : 1U);
  }
}

// A game that takes a checkpoint each frame.
void take_checkpoints(TestGame& game) {
  gamekit::ScriptBuilder& s = game.script;
  s.call("history_secondary_icon_enable", {0, 0, 1});
  s.forever([&] {
    s.call("history_save");
    s.call(gamekit::kNextFrame);
  });
}

// A game whose main script waits a frame at a time, and whose thread starts with `body`.
std::function<void(TestGame&)> with_thread(
    std::function<void(gamekit::ScriptBuilder&, Point)> body) {
  return [body](TestGame& game) {
    gamekit::ScriptBuilder& s = game.script;
    const Point worker = s.point();
    s.call("create_thread", {worker});
    s.forever([&] { s.call(gamekit::kNextFrame); });
    s.place(worker);
    body(s, worker);
  };
}

// What keeps failing the same way is said once, at the level that the log shows by default, and
// the player is shown one box, until the situation changes: a thread that faults is kept at its
// place and meets its fault every frame; a checkpoint is taken every frame, each failing by the
// name of its own file; a save that fails between saves that work is still held.
TEST(HoldPlay, WhatFailsAgainAndAgainIsToldOnce) {
  const TempFolder elsewhere;
  struct Case {
    const char* name;
    std::function<void(TestGame&)> make;
    int frames;
    const char* told;  // once, and the only error of the run but for `at_end`
    const char* at_end = nullptr;
  };
  const Case cases[] = {
      {"a thread that runs off the end of the script", with_thread([](auto&, Point) {}), 100,
       "runtime error: "},
      {"a thread that calls itself until its stack is full",
       with_thread([](gamekit::ScriptBuilder& s, Point worker) {
         s.gosub(worker);
         s.jump(worker);  // where a fault of the call leaves it
       }),
       5000, "runtime error: "},
      {"checkpoints in a save folder that leads out of the game's",
       [&](TestGame& game) {
         std::filesystem::create_directories(game.folder.root());
         std::filesystem::create_directory_symlink(elsewhere.path(), game.folder.root() / "save");
         take_checkpoints(game);
       },
       300, "the backlog's checkpoints are kept only until the game ends"},
      {"a save that fails between saves that are written",
       [](TestGame& game) {
         game.folder.write("save/save999.dat/in the way", "");
         gamekit::ScriptBuilder& s = game.script;
         s.call("savepoint", {0});
         s.forever([&] {
           s.call("save", {1, 3});
           s.call("save", {1, 999});
           s.call(gamekit::kNextFrame);
         });
       },
       100, "The game cannot save into", "1 save could not be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (kNoLinks && std::string_view(c.name).find("leads out") != std::string_view::npos) continue;
    TestGame game({.newer_dialect = true});
    c.make(game);
    game.write_script();
    const ProgramRun run = run_tova(
        fmt::format("'{}' --headless --frames {}", game.folder.root().string(), c.frames), "");
    EXPECT_EQ(count_of(run.log, c.told), 1U) << run.log.substr(0, 3000);
    EXPECT_EQ(count_of(run.log, " error] "), c.at_end ? 2U : 1U) << run.log.substr(0, 3000);
    if (c.at_end) {
      EXPECT_EQ(count_of(run.log, c.at_end), 1U);
    }
  }
}

// The checkpoint files of the folder by their names, and how many of them are checkpoints.
std::map<std::string, Bytes> checkpoint_files(const Path& folder, size_t& readable) {
  std::map<std::string, Bytes> files;
  readable = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    Bytes bytes = read_whole_file(entry.path()).value();
    readable += read_portable_save(bytes).has_value();
    files[entry.path().filename().string()] = std::move(bytes);
  }
  return files;
}

// A backlog line of a loaded save leads back to a checkpoint of an earlier run by its number, so
// no later run writes over that file: not when names of the folder cannot be read, nor when another
// run of the game writes into the same folder at the same time.
TEST(HoldPlay, NoRunReplacesTheCheckpointFileOfAnother) {
  TestGame game({.newer_dialect = true});
  take_checkpoints(game);
  game.write_script();
  const Path folder = tova_data_dir(game.folder.root()) / "history";
  std::filesystem::create_directories(folder);
  const auto name = [](u32 id) { return fmt::format("hist{:08x}.dat", id); };
  for (u32 id = 1; id <= 40; ++id) {
    if (id % 4 == 1) {
      std::filesystem::create_directory(folder / name(id));
    } else if (id % 4 == 3 && !kNoLinks) {
      std::filesystem::create_symlink(folder / "nowhere", folder / name(id));
    } else if (id % 4 == 3) {
      std::filesystem::create_directory(folder / name(id));
    } else {
      game.folder.write("save/tova_data/history/" + name(id), fmt::format("earlier run {}", id));
    }
  }
  size_t readable = 0;
  const auto earlier = checkpoint_files(folder, readable);
  ASSERT_EQ(earlier.size(), 20U);

  const std::string arguments =
      fmt::format("'{}' --headless --frames 200", game.folder.root().string());
  const ProgramRun run = run_tova(arguments, "QEL_LOG=warn");
  ASSERT_EQ(run.exit_code, 0) << run.log;
  auto now = checkpoint_files(folder, readable);
  for (const auto& [file, bytes] : earlier) EXPECT_EQ(now[file], bytes) << file;
  const size_t one_run = readable;
  EXPECT_GT(one_run, 20U);
  EXPECT_EQ(now.size(), earlier.size() + one_run) << "each a file of its own";
  EXPECT_TRUE(now.contains(name(41))) << "the numbers go on from those of the folder";

#ifndef _WIN32
  // Two runs at once, each of which finds the same files when it starts.
  const std::string command = fmt::format("'{}' {} 2>/dev/null", TOVA_PROGRAM, arguments);
  ChildProcess first(command);
  ChildProcess second(command);
  EXPECT_EQ(first.wait(), 0);
  EXPECT_EQ(second.wait(), 0);
  const auto both = checkpoint_files(folder, readable);
  for (const auto& [file, bytes] : now) EXPECT_EQ(both.at(file), bytes) << file;
  EXPECT_EQ(readable, 3 * one_run);
  EXPECT_EQ(both.size(), earlier.size() + 3 * one_run);
#endif
}

// Each thing is bounded, but the machine may have less memory than a legal game asks for: what
// finds none fails alone, and the game goes on.
TEST(HoldPlay, WhatFindsNoMemoryFailsAloneAndTheGameGoesOn) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows program is started without a bound on its address space";
#endif
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  TestGame game;
  gamekit::ScriptBuilder& s = game.script;
  fill_string_bank(s);
  repeat(s, 8, [&] {
    s.call("savepoint", {0});
    s.call("save", {0, var(0)});
  });
  s.idle();

  const ProgramRun run = run_fast(game, "ulimit -v 330000;", "warn", 12);
  ASSERT_EQ(run.exit_code, 0) << run.log.substr(run.log.size() -
                                                std::min<size_t>(run.log.size(), 3000));
  EXPECT_THAT(run.log, HasSubstr("there is not enough memory")) << run.log;
  EXPECT_THAT(run.out, HasSubstr("After 12 frames"));
}

// A text of more lines than a surface of the allocation limit could hold is refused before its
// lines are laid out, each of which cost far more than its line feed; the game goes on without it.
TEST(HoldPlay, ATextOfMoreLinesThanASurfaceCanHoldIsRefusedBeforeItIsLaidOut) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  TestGame game;
  gamekit::ScriptBuilder& s = game.script;
  s.call("text_init", {0, 0, 0, 0, 100, 500, 100, 8});
  s.call("text_w", {0, std::string(u64{16} << 20, '\n'), kEmptyString, kEmptyString});
  s.call("text_w", {0, "AA", kEmptyString, kEmptyString});
  s.idle();
  const ProgramRun run = run_bounded(game, "700000");
  ASSERT_EQ(run.exit_code, 0) << run.log.substr(0, 2000);
  EXPECT_EQ(count_of(run.log, "a text is refused: "), 1U) << run.log.substr(0, 2000);
  EXPECT_THAT(run.log, HasSubstr("16777217 lines would pass the 13421773 lines that a text "
                                 "surface of 67108864 pixels may hold"));
  EXPECT_THAT(run.log, Not(HasSubstr("text surface exceeds the allocation limit")));
  EXPECT_THAT(run.log, Not(HasSubstr("there is not enough memory")));
}

// The backlog keeps the texts of its last lines, each whole, and a text far longer than any line
// is not kept: the line is, with one warning.
TEST(HoldPlay, TheBacklogKeepsNoTextFarLongerThanALine) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  constexpr int kLines = 20;
  TestGame game;
  gamekit::ScriptBuilder& s = game.script;
  const std::string huge(u64{16} << 20, 'v');
  s.call("text_init", {0, 0, 0, 0, 100, 500, 100, 8});
  repeat(s, kLines, [&] { s.call("text", {0, "AA", "N", huge}); });
  s.idle();
  game.write_script();
  std::string clicks;
  for (int frame = 2; frame < 2 * kLines + 4; frame += 2)
    clicks += fmt::format(" --click {}:5,5", frame);
  const ProgramRun run = run_tova(fmt::format("'{}' --headless --frames {}{}",
                                              game.folder.root().string(), 2 * kLines + 8, clicks),
                                  "ulimit -v 300000; QEL_LOG=warn timeout 120");
  ASSERT_EQ(run.exit_code, 0) << run.log.substr(0, 2000);
  EXPECT_EQ(count_of(run.log, "of a line of the history backlog is refused"), 1U)
      << run.log.substr(0, 2000);
  EXPECT_THAT(run.log, HasSubstr("16777216 bytes would pass the 65536 bytes"));
  EXPECT_THAT(run.log, Not(HasSubstr("there is not enough memory")));
}

}  // namespace
}  // namespace tova::test
