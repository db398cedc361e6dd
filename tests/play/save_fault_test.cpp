// Saves on a disk that fails them, with the faults made real: a full or read-only file system of
// the test's own, a limit on the size of files, a folder that cannot be made; a save screen in
// another time zone; what a killed save leaves behind.
#include <fmt/chrono.h>
#include <gmock/gmock.h>

#include <chrono>

#include "base/byte_io.h"
#include "harness/child_process.h"
#include "harness/test_game.h"
#include "save/portable_save.h"
#include "save/slot_file.h"

namespace tova::test {
namespace {

using testing::HasSubstr;
using testing::Not;

size_t occurrences(std::string_view text, std::string_view part) {
  size_t count = 0;
  for (size_t at = 0; (at = text.find(part, at)) != std::string_view::npos; at += part.size())
    ++count;
  return count;
}

#ifndef _WIN32
// Why the test cannot mount a file system of its own in a namespace of its own, or null.
const char* no_mounts() {
  static const bool can = std::system("unshare -rm true >/dev/null 2>&1") == 0;
  return can ? nullptr : "no namespace of its own lets the test mount a file system";
}

// A prefix for `run_tova` that runs the program with the game's save folder on a file system of
// its own, mounted with `options` and set up by `setup` (a shell command, where "$1" is the game's
// folder); the names in the folder are printed after the program's own output.
std::string with_save_folder_on(std::string_view options, std::string_view setup = ":") {
  return fmt::format(
      "unshare -rm sh -c 'mount -t tmpfs -o {} tmpfs \"$1/save\" && {{ {}; }} && \"$0\" \"$@\"; "
      "code=$?; ls \"$1/save\"; exit $code'",
      options, setup);
}
#endif

struct Fault {
  const char* name;
  std::string shell;   // what runs before the program
  const char* reason;  // as the system words it; empty where systems word it differently
};

std::vector<Fault> faults_of_the_disk() {
  std::vector<Fault> faults = {{"no folder", "", ""}};
#ifndef _WIN32
  if (!no_mounts()) {
    faults.push_back(
        {"full",
         with_save_folder_on("size=64k",
                             "head -c 1M /dev/zero >\"$1/save/filler\" 2>/dev/null || true"),
         "No space left on device"});
    faults.push_back({"read-only", with_save_folder_on("ro"), "Read-only file system"});
  }
  // The limit's signal, left as it comes, would end the program at the first file that passes it.
  faults.push_back({"file-size limit", "ulimit -c 0; ulimit -f 16;", "File too large"});
#endif
  return faults;
}

// The script is told that the save was made, as games rely on it, and it is held for the rest of
// the run, as are the system files; the player is told at the level that the log shows by default
// once when saves begin to fail, once when the system files do, and once for the checkpoints that
// are tried again and again. At the end each save held and the system files are tried once more,
// and the player told which are lost. A write cut short leaves nothing in the folder.
TEST(SaveFaults, ASaveThatCannotBeWrittenIsToldOfOnceAndKeptForTheRun) {
  for (const Fault& fault : faults_of_the_disk()) {
    SCOPED_TRACE(fault.name);
    TestGame game({.newer_dialect = true});
    if (fault.reason[0] == '\0') {
      game.folder.write("save", "a file where the folder would be");
    } else {
      std::filesystem::create_directories(game.folder.root() / "save");
    }
    gamekit::ScriptBuilder& s = game.script;
    s.call("history_secondary_icon_enable", {0, 0, 1});
    s.mov(gamekit::var(0), 60000);
    s.mov(gamekit::system_mem(0), 1);  // the word of variable 0, past the size limit of files
    s.call("savepoint", {0});
    for (const int slot : {3, 3, 4}) s.call("save", {1, slot});
    for (int tries = 0; tries < 3; ++tries) s.call("savesystemdata");
    s.call("history_save");
    s.call("wait", {0, 300});  // the checkpoint is tried again every frame
    s.when(s.call("is_save", {3}), [&] { s.end(); });
    s.idle();
    game.write_script();

    const ProgramRun run = run_tova(
        fmt::format("'{}' --headless --frames 60", game.folder.root().string()), fault.shell);
    EXPECT_EQ(run.exit_code, 1) << run.log;
    EXPECT_THAT(run.log, HasSubstr("Error: 2 saves and the game's settings were lost\n"));
    EXPECT_THAT(run.out, HasSubstr("the script has ended")) << "the save is held in memory";
    const std::string folder = (game.folder.root() / "save").string();
    EXPECT_EQ(
        occurrences(run.log, fmt::format("The game cannot save into {}: {}", folder, fault.reason)),
        1U)
        << run.log;
    EXPECT_EQ(occurrences(run.log, "; the saves are kept until the game ends"), 1U);
    EXPECT_EQ(occurrences(run.log, fmt::format("The game cannot keep its settings in {}: {}",
                                               (game.folder.root() / "save" / "tova_data").string(),
                                               fault.reason)),
              1U)
        << run.log;
    EXPECT_EQ(occurrences(run.log, "the game's own records are kept until the game ends"), 1U);
    EXPECT_EQ(occurrences(run.log,
                          fmt::format("2 saves and the game's settings could not be written into "
                                      "{}: {}",
                                      folder, fault.reason)),
              1U);
    EXPECT_THAT(run.log, HasSubstr("; they are lost: save003.dat, save004.dat, the settings, the "
                                   "lines read and the game's own records\n"));
    EXPECT_THAT(run.out, Not(HasSubstr(".tmp"))) << "the names in a folder of its own mount";
    std::error_code no_folder;
    for (std::filesystem::directory_iterator entry(folder, no_folder), end;
         !no_folder && entry != end; entry.increment(no_folder))
      EXPECT_THAT(entry->path().string(), Not(HasSubstr(".tmp")));
    EXPECT_EQ(occurrences(run.log, "; the backlog's checkpoints are kept only until the game ends"),
              1U)
        << run.log;
    EXPECT_EQ(occurrences(run.log, " error] "), 4U) << run.log;
  }
}

// The folder may be writable again before the game ends, as when the player makes room: the saves
// and the system files held in memory are written then, whether the game ends or is asked to end.
TEST(SaveFaults, SavesHeldInMemoryAreWrittenWhenTheGameEndsIfTheyCanBe) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows test cannot send the program a signal";
#else
  TestGame game;
  game.folder.write("save", "a file where the folder would be");
  game.script.call("savepoint", {0});
  game.script.call("save", {1, 3});
  game.script.mov(gamekit::system_mem(0), 9);  // word 0, as variable 0 is
  game.script.call("savesystemdata");
  game.script.mov(gamekit::system_mem(0), 8);  // after the call: not the game's to keep
  game.script.idle();
  game.write_script();
  const TempFolder streams;
  ChildProcess program(fmt::format("'{}' '{}' --headless --frames 100000000 2>'{}'", TOVA_PROGRAM,
                                   game.folder.root().string(), (streams / "log").string()));
  const auto log = [&] {
    return std::string(as_chars(read_whole_file(streams / "log").value_or(Bytes{})));
  };
  ASSERT_TRUE(eventually([&] { return log().find("cannot keep its settings") != log().npos; }));
  std::filesystem::remove(game.folder.root() / "save");
  EXPECT_EQ(program.stop(SIGTERM), 0);
  EXPECT_TRUE(open_save_file(game.folder.root() / "save/save003.dat")) << log();
  EXPECT_EQ(read_whole_file(game.folder.root() / "save/tova_data/system_mem.bin").value_or(Bytes{}),
            ByteWriter().append("TOVARMEM").write<u32>(1).write<u32>(1).write<u32>(9).take());
  EXPECT_TRUE(files::is_regular_file(game.folder.root() / "save/tova_data/system.ini"));
  EXPECT_THAT(log(), Not(HasSubstr("lost")));
#endif
}

// Each held save is made whole before its file is tried, which for a large one takes a good part
// of a second: a game asked to end that holds many, where none can be written, once took the
// better part of a minute to end. The player is still told of every one that is lost.
TEST(SaveFaults, AGameAskedToEndEndsSoonHoweverManySavesItHolds) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows test cannot send the program a signal";
#else
  constexpr int kCopies = 200;
  TestGame game;
  game.folder.write("save", "a file where the folder would be");
  gamekit::ScriptBuilder& s = game.script;
  for (u32 text = 0; text < 63; ++text) {  // a string bank of 63 MiB, which every save holds
    const u32 handle = kBankHandleBit | (100 + text);
    s.call("strcpyf_string", {-1, "x", handle});
    for (int doubling = 0; doubling < 20; ++doubling) s.call("strcatf_string", {handle, handle});
  }
  s.call("savepoint", {0});
  s.call("save", {1, 0});
  s.mov(gamekit::var(0), 1);
  const gamekit::Point copy = s.here();
  s.call("copy_file", {0, gamekit::var(0)});  // of the one held save, which they all share
  s.op(Opcode::Add, gamekit::var(0), 1);
  s.mov(gamekit::var(1), gamekit::var(0));
  s.op(Opcode::Ge, gamekit::var(1), kCopies);
  s.jump_unless(gamekit::var(1), copy);
  s.call("savesystemdata");  // which fails too, and says that the copies are made
  s.idle();
  game.write_script();
  const TempFolder streams;
  ChildProcess program(
      fmt::format("'{}' '{}' --headless --frames 100000000 --script-budget 4000000000 2>'{}'",
                  TOVA_PROGRAM, game.folder.root().string(), (streams / "log").string()));
  const auto log = [&] {
    return std::string(as_chars(read_whole_file(streams / "log").value_or(Bytes{})));
  };
  ASSERT_TRUE(eventually([&] { return log().find("cannot keep its settings") != log().npos; }));

  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(program.stop(SIGTERM), 1) << "as saves were lost";
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));
  EXPECT_THAT(log(), HasSubstr(fmt::format("{} saves and the game's settings could not be written",
                                           kCopies)));
  EXPECT_THAT(log(), HasSubstr("save000.dat, save001.dat, "));
  EXPECT_THAT(log(), HasSubstr("save199.dat, the settings"));
#endif
}

// Saved at half past three in the morning in Tokyo, which is half past six of the day before in
// London.
TEST(SaveFaults, ASaveScreenShowsTheTimeOfThePlayersOwnZone) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows program keeps the system's time zone, which no test can set for one "
                  "program alone";
#endif
  TestGame game;
  gamekit::ScriptBuilder& s = game.script;
  s.call("savetimedraw", {0, 0, 0, 2, 1});
  s.call("savedaydraw", {1, 0, 40, 2, 1});
  s.idle();
  game.write_script();
  game.folder.write("save/save002.dat", write_portable_save({}, {}).value());
  const Path file = game.folder.root() / "save/save002.dat";
  using namespace std::chrono;
  const sys_seconds saved = sys_days(2026y / January / 1) + 18h + 32min + 5s;
  std::filesystem::last_write_time(file, file_clock::from_sys(saved));

  for (const auto& [zone, time, date] :
       {std::tuple{"UTC", "text=18:32:05", "text=26/01/01 (木)"},
        {"Asia/Tokyo", "text=03:32:05", "text=26/01/02 (金)"},
        {"America/New_York", "text=13:32:05", "text=26/01/01 (木)"}}) {
    SCOPED_TRACE(zone);
    const ProgramRun run =
        run_tova(fmt::format("'{}' --headless --frames 3", game.folder.root().string()),
                 fmt::format("TZ={} QEL_LOG=debug", zone));
    EXPECT_THAT(run.log, HasSubstr(time));
    EXPECT_THAT(run.log, HasSubstr(date));
  }
}

// A save held in memory has no file to take its time from yet: the save screen shows the time at
// which it was made, and its own title, not an older file's.
TEST(SaveFaults, ASaveHeldInMemoryShowsWhenItWasMade) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows program keeps the system's time zone, against which the test cannot "
                  "tell the time that it shows";
#endif
  TestGame game;
  game.folder.write("save/save003.dat/older", "a folder where the file would be");
  gamekit::ScriptBuilder& s = game.script;
  s.call("text", {0, "こんにちは", "灯", kEmptyString});
  s.call("savepoint", {0});
  s.call("save", {1, 3});
  s.call("savetimedraw", {0, 2, 0, 3, 0});
  s.call("savedaydraw", {0, 2, 40, 3, 1});
  s.call("savetextdraw", {2, 80, 3, 2});
  s.idle();
  game.write_script();

  using namespace std::chrono;
  const auto now = [] { return floor<seconds>(system_clock::now()); };
  const sys_seconds before = now();
  const ProgramRun run =
      run_tova(fmt::format("'{}' --headless --frames 4 --click 2:5,5", game.folder.root().string()),
               "TZ=UTC QEL_LOG=debug");
  const sys_seconds after = now();
  ASSERT_THAT(run.log, HasSubstr("save slot=3 file failed"));
  const auto shown = [&](std::string_view drawn) {
    const size_t at = run.log.find(fmt::format("{} save_slot=3 ", drawn));
    if (at == std::string::npos) return std::string();
    const size_t text = run.log.find("text=", at) + 5;
    return run.log.substr(text, run.log.find(' ', text) - text);
  };
  std::vector<std::string> times, dates;
  for (sys_seconds time = before; time <= after; time += seconds(1)) {
    times.push_back(fmt::format("{:%H:%M:%S}", time));
    dates.push_back(fmt::format("{:%y/%m/%d}", time));
  }
  EXPECT_THAT(shown("savetimedraw slot=0"), testing::AnyOfArray(times)) << run.log;
  EXPECT_THAT(shown("savedaydraw slot=1"), testing::AnyOfArray(dates));
  EXPECT_THAT(run.log, HasSubstr("savetextdraw slot=2 save_slot=3 text=灯 こんにちは "));
}

// A save that was killed leaves its temporary file, which on a nearly full disk takes the room that
// the next save needs. Whether its writer still runs is told by the lock that a writer holds while
// it writes: the number of the process in its name may since be another's, and is no writer's
// while that number's process is not one.
TEST(SaveFaults, WhatAKilledSaveLeftIsNotInTheWayOfTheNext) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows test cannot mount a file system of its own";
#else
  if (const char* why = no_mounts()) GTEST_SKIP() << why;
  TestGame game;
  game.script.call("savepoint", {0});
  game.script.call("save", {0, 1});
  game.script.idle();
  game.write_script();
  const std::string arguments =
      fmt::format("'{}' --headless --frames 3", game.folder.root().string());
  ASSERT_EQ(run_tova(arguments).exit_code, 0);
  const Path save = game.folder.root() / "save/save001.dat";
  const u64 size = files::file_size(save).value();
  std::filesystem::remove(save);

  // Room for one save, not for two: the one left behind, which process 1 seems to write but does
  // not, and the next. One that a writer holds, of a process that has ended, stays.
  const std::string left = "save001.dat.1.tmp";
  const std::string held = "save001.dat.999999999.tmp";
  const ProgramRun run = run_tova(
      arguments, with_save_folder_on(
                     fmt::format("size={}", size * 3 / 2 + 8192),
                     fmt::format("head -c {} /dev/zero >\"$1/save/{}\" && exec 9>\"$1/save/{}\" "
                                 "&& flock 9",
                                 size, left, held)));
  EXPECT_EQ(run.exit_code, 0) << run.log;
  EXPECT_EQ(run.log, "");
  EXPECT_THAT(run.out, HasSubstr("\nsave001.dat\n"));
  EXPECT_THAT(run.out, HasSubstr(held));
  EXPECT_THAT(run.out, testing::Not(HasSubstr(left)));
#endif
}

}  // namespace
}  // namespace tova::test
