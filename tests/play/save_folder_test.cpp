// What a game's saves may do to the disk: reach no file out of the game's folder, through a link at
// any part of the way, and fill no more of it than the save folder's bound.
#include <gmock/gmock.h>

#include <map>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "base/ascii.h"
#include "base/work_budget.h"
#include "harness/child_process.h"
#include "harness/script_reports.h"
#include "harness/test_game.h"
#include "save/portable_save.h"
#include "save/slot_file.h"

namespace tova::test {
namespace {

using gamekit::var;
using testing::HasSubstr;

namespace fs = std::filesystem;

// Every file below `folder` by its name there, with its bytes.
std::map<std::string, Bytes> files_under(const Path& folder) {
  std::map<std::string, Bytes> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file())
      found[path_to_utf8(entry.path().lexically_relative(folder))] = read_whole_file(entry).value();
  }
  return found;
}

Bytes slot_file(u32 lock) {
  return write_portable_save({.resume_pc = 12}, build_native_save_header({.lock_word = lock}))
      .value();
}

// Another game's save folder, where a game of a few bytes ships links. Whatever the link, and
// wherever on the way it stands, the save, the lock, the deletion, the copy, the system data and
// the checkpoint leave it as it was; the save is kept in memory instead.
TEST(SaveFolder, NoWriteLeadsOutOfTheGameFolderThroughALink) {
  if (kNoLinks) GTEST_SKIP() << kNoLinks;
  struct Link {
    const char* name;  // in the game's folder
    const char* target;
  };
  for (const Link& link :
       {Link{"save", ""}, Link{"save/tova_data", "tova_data"},
        Link{"save/tova_data/history", "tova_data/history"}, Link{"data", ""}, Link{"存档", ""},
        Link{"patch", ""}, Link{"save/save005.dat", "save005.dat"},
        Link{"save/save007.dat", "save007.dat"}}) {
    SCOPED_TRACE(link.name);
    const TempFolder elsewhere;
    for (const i32 slot : {5, 7, 9, 11}) {
      elsewhere.write(save_slot_file_name(slot), slot_file(slot));
      elsewhere.write("save/" + save_slot_file_name(slot), slot_file(slot));
    }
    elsewhere.write("tova_data/system.ini", "master_volume_percent=7\n");
    elsewhere.write("tova_data/history/kept.txt", "kept");
    const std::map<std::string, Bytes> before = files_under(elsewhere.path());
    TestGame game({.newer_dialect = true});
    const Path name = game.folder.root() / path_from_utf8(link.name);
    fs::create_directories(name.parent_path());
    const Path target = elsewhere.path() / link.target;
    if (fs::is_directory(target)) {
      fs::create_directory_symlink(target, name);
    } else {
      fs::create_symlink(target, name);
    }
    game.folder.write("save011.dat", slot_file(11));  // a copy's source inside the folder
    gamekit::ScriptBuilder& s = game.script;
    s.call("history_secondary_icon_enable", {0, 0, 1});
    s.call("savepoint", {0});
    s.call("save", {0, 3});
    s.call("save_lock_not_open_savefileno", {0x55, 5});
    s.call("delete_file", {7});
    s.call("copy_file", {11, 9});
    s.call("savesystemdata");
    s.call("history_save");
    s.call("wait", {0, 300});
    s.when(s.call("is_save", {3}), [&] { s.end(); });
    s.idle();
    game.write_script();

    const ProgramRun run = run_tova(
        fmt::format("'{}' --headless --frames 60", game.folder.root().string()), "QEL_LOG=warn");
    // Where the save folder itself leads out, the save held in memory is lost at the end, and
    // where its data folder does, the system files; the exit says so.
    const std::string_view taken = link.name;
    EXPECT_EQ(run.exit_code, taken == "save" || taken == "save/tova_data" ? 1 : 0) << run.log;
    EXPECT_THAT(run.out, HasSubstr("the script has ended"));
    const std::map<std::string, Bytes> after = files_under(elsewhere.path());
    for (const auto& [file, bytes] : before) {
      EXPECT_TRUE(after.contains(file) && after.at(file) == bytes) << file << " changed";
    }
    for (const auto& [file, bytes] : after) EXPECT_TRUE(before.contains(file)) << file << " made";
  }
}

// The slot files together hold at most the save folder's bound: a save into a new slot past it is
// kept in memory and a copy fails, with one warning, and the room that a deletion leaves is used
// again.
TEST(SaveFolder, TheSlotFilesAreKeptWithinTheFoldersBound) {
  const u64 bound = hold_limit(HoldBound::SaveFolderBytes).limit;
  const Bytes copied = slot_file(0);
  TestGame measured;
  measured.script.call("savepoint", {0});
  measured.script.call("save", {0, 10});
  measured.script.idle();
  ASSERT_EQ(measured.play("--frames 3").exit_code, 0);
  const u64 saved = files::file_size(measured.folder.root() / "save/save010.dat").value();

  for (const bool copies : {false, true}) {
    SCOPED_TRACE(copies ? "copies" : "saves");
    TestGame game;
    // Room for two and a half more slot files beside the large one, which is sparse.
    const u64 each = copies ? copied.size() : saved;
    game.folder.write("save/save500.dat", "");
    fs::resize_file(game.folder.root() / "save/save500.dat",
                    bound - each * 5 / 2 - (copies ? each : 0));
    if (copies) game.folder.write("save/save001.dat", copied);
    gamekit::ScriptBuilder& s = game.script;
    s.call("savepoint", {0});
    for (i32 slot = 10; slot < 16; ++slot) {
      if (copies) {
        s.call("copy_file", {1, slot});
      } else {
        s.call("save", {0, slot});
      }
    }
    s.call("delete_file", {500});
    s.call(copies ? "copy_file" : "save", {copies ? 1 : 0, 20});
    s.mov(var(0), 1);
    for (i32 slot = 10; slot < 16; ++slot) s.op(Opcode::Land, var(0), s.call("is_save", {slot}));
    s.when(var(0), [&] { s.end(); });
    s.idle();
    game.write_script();

    const ProgramRun run = run_tova(
        fmt::format("'{}' --headless --frames 5", game.folder.root().string()), "QEL_LOG=warn");
    EXPECT_EQ(run.exit_code, 0) << run.log;
    EXPECT_EQ(count_of(run.log, "a save file is refused: "), 1U) << run.log;
    EXPECT_THAT(run.log, HasSubstr("MiB that the save folder may hold"));
    const Path folder = game.folder.root() / "save";
    for (i32 slot = 10; slot < 16; ++slot) {
      SCOPED_TRACE(slot);
      const bool refused = slot >= 12;
      const std::string failure = copies ? fmt::format("copy_file dest={} src=1 failed: ", slot)
                                         : fmt::format("save slot={} file failed: ", slot);
      EXPECT_EQ(count_of(run.log, failure), refused ? 1U : 0U);
      // The saves held in memory are written when the game ends, into the room that the deletion
      // left; a copy that failed is not held.
      EXPECT_EQ(files::is_regular_file(folder / save_slot_file_name(slot)), !copies || !refused);
    }
    EXPECT_TRUE(files::is_regular_file(folder / "save020.dat"));
    if (!copies) {
      EXPECT_THAT(run.out, HasSubstr("the script has ended")) << "kept in memory";
    }
  }
}

// A slot file's copy is read and written whole, and a load reads a file that holds a save once, so
// each is charged to the frame's work at its bytes, as a save is: a loop of them ends its frame as
// a loop of saves does, where a game's loop of copies had held one frame for minutes.
TEST(SaveFolder, CopiesAndLoadsEndTheFrameAsSavesDo) {
  constexpr u64 kMiB = u64{1} << 20;
  constexpr u64 kCopied = 2 * kMiB;
  constexpr u64 kLoaded = 32 * kMiB;  // a little less than the save that it holds
  struct Case {
    const char* name;
    const char* call;
    i32 source;
    u64 charged;  // for each call
  };
  for (const Case& test :
       {Case{"copied", "copy_file", 5, kCopied * (1 + WorkBudget::kBytesPerByteWritten)},
        Case{"loaded", "load", 6, kLoaded}}) {
    SCOPED_TRACE(test.name);
    TestGame game;
    Bytes copied = slot_file(0);
    copied.resize(kCopied);
    game.folder.write("save/save005.dat", copied);
    // A save of four pictures, cut short by its last byte: read whole, and found not to load.
    SaveSnapshot pictures{.resume_pc = 12};
    for (u32 colour = 0; colour < 4; ++colour) {
      SavedSprite sprite;
      sprite.slot = static_cast<i32>(colour);
      sprite.texture = gamekit::flat_image(2048, 1024, 0xFF000000 | colour);
      pictures.sprites.push_back(std::move(sprite));
    }
    Bytes cut = write_portable_save(pictures, build_native_save_header({})).value();
    ASSERT_GE(cut.size(), kLoaded);
    cut.resize(kLoaded);
    game.folder.write("save/save006.dat", cut);
    gamekit::ScriptBuilder& s = game.script;
    count_within_a_frame(s, [&] {
      if (std::string_view(test.call) == "load") {
        s.call("load", {test.source});
      } else {
        s.call("copy_file", {test.source, 1});
      }
    });
    s.idle();
    const ProgramRun run = game.play("--frames 3");
    EXPECT_EQ(run.exit_code, 0) << run.log.substr(0, 2000);
    const u64 calls = parse_integer<u64>(reports(run.log)).value_or(0);
    EXPECT_GE(calls, WorkBudget::kBytesPerFrame / test.charged) << reports(run.log);
    EXPECT_LE(calls, WorkBudget::kBytesPerFrame / test.charged + 1);
  }
}

#ifndef _WIN32
struct FileOnDisk {
  bool operator==(const FileOnDisk&) const = default;

  u64 inode = 0;
  u64 size = 0;
  u64 disk = 0;  // what it takes of the disk
};

FileOnDisk on_disk(const Path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return {status.st_ino, static_cast<u64>(status.st_size),
          static_cast<u64>(status.st_blocks) * 512};
}
#endif

// Games ship slot files, in their own folder and in `data`, and some of them hold nothing but
// their length. A lock writes its word into the header where the file lies, and nothing else: such
// a file keeps the disk that it took, where a lock that copied it whole took its length of the disk
// for each, past the save folder's bound.
TEST(SaveFolder, ALockWritesOnlyItsWord) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows tells no program how much of the disk a file takes";
#else
  constexpr u64 kLength = u64{256} << 20;
  TestGame game;
  game.folder.write("save005.dat", "");
  const Path in_root = game.folder.root() / "save005.dat";
  game.folder.write("data/save006.dat", "");
  const Path in_data = game.folder.root() / "data/save006.dat";
  for (const Path& sparse : {in_root, in_data}) fs::resize_file(sparse, kLength);
  game.folder.write("save/save007.dat", slot_file(0));
  const Path in_save = game.folder.root() / "save/save007.dat";
  const std::map<i32, Path> files = {{5, in_root}, {6, in_data}, {7, in_save}};
  std::map<i32, FileOnDisk> before;
  for (const auto& [slot, path] : files) before[slot] = on_disk(path);

  gamekit::ScriptBuilder& s = game.script;
  for (const auto& [slot, path] : files) {
    s.call("save_lock_not_open_savefileno", {0x51 + slot, slot});
    report(s, s.call("is_save_lock", {slot}));
  }
  s.idle();
  const ProgramRun run = game.play("--frames 3");
  EXPECT_EQ(run.exit_code, 0) << run.log;
  EXPECT_EQ(reports(run.log), "86 87 88");
  for (const auto& [slot, path] : files) {
    SCOPED_TRACE(slot);
    const FileOnDisk after = on_disk(path);
    EXPECT_EQ(after.inode, before[slot].inode) << "the file was made anew";
    EXPECT_EQ(after.size, before[slot].size);
    EXPECT_LE(after.disk, before[slot].disk + 64 * 1024);
    EXPECT_EQ(read_file_range(path, 0, 4).value(), ByteWriter().write<u32>(0x51 + slot).bytes());
  }
  const Bytes shipped = slot_file(0);
  EXPECT_EQ(read_file_range(in_save, 4, shipped.size() - 4).value(),
            Bytes(shipped.begin() + 4, shipped.end()));
#endif
}

// Slot files as large as one may be, which hold nothing, or a save of the newest version whose
// fields are all zero: what tells that they hold no save, the header and the start of what follows
// it, or the save's own fields, is all that is read of them. Read whole, either would not fit in
// this address space.
TEST(SaveFolder, ALargeSlotFileIsReadNoFurtherThanItsSave) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  TestGame game;
  Bytes zeros = build_native_save_header({});
  const std::string version = std::string(kPortableSaveMagic) + std::string("\x11\0\0\0", 4);
  zeros.insert(zeros.end(), version.begin(), version.end());
  game.folder.write("save/save005.dat", "");
  game.folder.write("save/save006.dat", zeros);
  for (const char* name : {"save/save005.dat", "save/save006.dat"})
    fs::resize_file(game.folder.root() / name, kMaxSlotFileBytes - 1);
  gamekit::ScriptBuilder& s = game.script;
  report(s, s.call("load", {5}));
  report(s, s.call("load", {6}));
  s.idle();
  game.write_script();
  const ProgramRun run =
      run_tova(fmt::format("'{}' --headless --frames 3", game.folder.root().string()),
               "ulimit -v 1000000; QEL_LOG=debug");
  EXPECT_EQ(run.exit_code, 0) << run.log;
  EXPECT_EQ(reports(run.log), "0 0");
  EXPECT_THAT(run.log, HasSubstr("load slot=5 file present but has no resumable snapshot"));
  EXPECT_THAT(run.log, testing::Not(HasSubstr("memory")));
}

// A save held in memory, as the save folder cannot be written, that the player deletes is gone:
// not loaded, not shown, and not written when the game ends, though the folder can be written by
// then.
TEST(SaveFolder, ADeletedSaveHeldInMemoryStaysDeleted) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows test cannot send the program a signal";
#else
  TestGame game;
  game.folder.write("save", "a file where the folder would be");
  gamekit::ScriptBuilder& s = game.script;
  s.call("savepoint", {0});
  s.call("save", {1, 3});
  s.call("save", {1, 4});
  report(s, s.call("delete_file", {3}));
  report(s, s.call("is_save", {3}));
  report(s, s.call("load", {3}));
  s.idle();
  game.write_script();
  const TempFolder streams;
  ChildProcess program(fmt::format("QEL_LOG=debug '{}' '{}' --headless --frames 100000000 2>'{}'",
                                   TOVA_PROGRAM, game.folder.root().string(),
                                   (streams / "log").string()));
  const auto log = [&] {
    return std::string(as_chars(read_whole_file(streams / "log").value_or(Bytes{})));
  };
  ASSERT_TRUE(eventually([&] { return reports(log()).size() >= 5; }));
  fs::remove(game.folder.root() / "save");
  EXPECT_EQ(program.stop(SIGTERM), 0);
  EXPECT_EQ(reports(log()), "1 0 0");
  EXPECT_FALSE(fs::exists(game.folder.root() / "save/save003.dat")) << log();
  EXPECT_TRUE(open_save_file(game.folder.root() / "save/save004.dat")) << log();
#endif
}

}  // namespace
}  // namespace tova::test
