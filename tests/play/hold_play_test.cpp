// What a game can make the engine hold: each thing a script asks for is legal, but many of them
// must not take the machine. The games run in a bounded address space, where an unbounded total
// ends the program.
#include <gmock/gmock.h>

#include "base/byte_io.h"
#include "harness/script_reports.h"
#include "harness/test_game.h"
#include "save/slot_file.h"
#include "save/system_files.h"

namespace tova::test {
namespace {

using gamekit::Point;
using gamekit::var;
using testing::HasSubstr;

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

// Headless, with a budget that lets the script do in a few frames what a game might in hours.
ProgramRun run_bounded(TestGame& game, std::string_view memory_kib, std::string_view log = "warn") {
  game.write_script();
  return run_tova(fmt::format("'{}' --headless --frames 4 --script-budget 4000000000",
                              game.folder.root().string()),
                  fmt::format("ulimit -v {}; QEL_LOG={}", memory_kib, log));
}

size_t count_of(const std::string& log, std::string_view text) {
  size_t count = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
  return count;
}

constexpr std::string_view kFullMap =
    "is refused: 4097 keys would pass the 4096 keys that a map keyed by the script may hold";

// Faces, voice units, the values of slots and autopan entries are kept under whatever number the
// script gives. Each map takes its keys up to its bound, and then refuses a new one with one
// warning; the settings written from them stay small, and a later run reads them.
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
  });
  s.call("savesystemdata");
  s.idle();

  const ProgramRun run = run_bounded(game, "600000");
  ASSERT_EQ(run.exit_code, 0) << run.log.substr(0, 2000);
  for (const char* map : {"face_init", "the value of a slot", "set_voice_ex_volume", "voice_enable",
                          "set_voice_autopan_size_over"})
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
  game.write_script();
  const ProgramRun run =
      run_tova(fmt::format("'{}' --headless --frames 4 --script-budget 4000000000",
                           game.folder.root().string()),
               "QEL_LOG=warn timeout 60");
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

}  // namespace
}  // namespace tova::test
