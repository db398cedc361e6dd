// What a game's saves may do to the disk: reach no file out of the game's folder, through a link at
// any part of the way, and fill no more of it than the save folder's bound.
#include <gmock/gmock.h>

#include <map>

#include "harness/test_game.h"
#include "save/portable_save.h"
#include "save/slot_file.h"

namespace tova::test {
namespace {

using gamekit::var;
using testing::HasSubstr;

namespace fs = std::filesystem;

size_t count_of(std::string_view log, std::string_view text) {
  size_t count = 0;
  for (size_t at = log.find(text); at != std::string_view::npos; at = log.find(text, at + 1))
    ++count;
  return count;
}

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
    EXPECT_EQ(run.exit_code, 0) << run.log;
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

}  // namespace
}  // namespace tova::test
