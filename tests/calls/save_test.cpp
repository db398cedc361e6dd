// Slots, system files and checkpoints, through their calls.
#include <gmock/gmock.h>

#include "harness/test_game.h"
#include "runtime/snapshot_capture.h"
#include "save/portable_save.h"
#include "save/slot_file.h"
#include "support/log_capture.h"
#include "support/results.h"

namespace tova::test {
namespace {

TEST(Saves, EveryVersionReadsAndTheNewestLosesNothing) {
  TestGame game;
  game.call("sp_set_ex", {0, 0, 0, 4, "#80102030"});
  game.call("btn_set", {1, 0, 0, 3, "bk_white", 2, 1});
  game.call("text", {0, "line", "name", kEmptyString});
  game.runtime().vm.user_mem[9] = 77;
  const SaveSnapshot snapshot = capture_runtime_snapshot(game.world());
  for (u32 version = 1; version <= kSaveVersion; ++version) {
    const auto bytes = write_portable_save(snapshot, {}, version);
    ASSERT_OK(bytes) << version;
    const auto read = read_portable_save(*bytes);
    ASSERT_OK(read) << version;
    EXPECT_EQ(read->user_mem.at(9), 77U);
    EXPECT_EQ(read->history_records, snapshot.history_records);
    if (version < kSaveVersion) continue;
    EXPECT_TRUE(read->sprites == snapshot.sprites);
    EXPECT_TRUE(read->buttons == snapshot.buttons);
    EXPECT_TRUE(read->action_snapshot.target_records == snapshot.action_snapshot.target_records);
  }
}

TEST(Saves, AFailedWriteKeepsTheSaveInMemoryAheadOfAnOlderFile) {
  const LogCapture log;
  TestGame game;
  const auto save_value = [&](u32 value) {
    game.runtime().vm.user_mem[0] = value;
    game.call("savepoint", {0});
    game.call("save", {0, 2});
  };
  save_value(1);
  // The old file is still found in the game's root, but nothing can be written under "save".
  const Path& root = game.folder.root();
  std::filesystem::rename(save_slot_path(root, 2), root / save_slot_file_name(2));
  std::filesystem::remove_all(root / "save");
  game.folder.write("save", "a file");
  save_value(2);
  EXPECT_TRUE(log.contains("save slot=2 file failed"));
  game.runtime().vm.user_mem[0] = 0;
  EXPECT_EQ(game.value("load", {2}), 1);
  EXPECT_EQ(game.runtime().vm.user_mem[0], 2U);
}

TEST(Saves, SlotsAreCopiedLockedShownAndDeleted) {
  TestGame game;
  game.call("save", {0, 1});
  EXPECT_EQ(game.value("is_save", {-1}), 0) << "there was no savepoint";
  game.call("sp_set_ex", {0, 0, 0, 0, "#FF0000"});
  game.call("savepoint", {0});
  game.call("save_set_thumbnail_size", {INT32_MAX, INT32_MAX});
  game.call("save", {0, 1});
  game.call("save_lock_not_open_savefileno", {5, 1});
  EXPECT_EQ(game.value("copy_file", {1, 1}), 1);
  EXPECT_EQ(game.value("copy_file", {1, 7}), 1);
  EXPECT_EQ(game.value("delete_file", {1}), 1);

  game.restart();
  EXPECT_EQ(game.value("is_save", {1}), 0);
  EXPECT_EQ(game.value("is_save_lock", {7}), 5);
  game.call("thumbnail_set", {10, 10, 7, 3});
  game.call("savetimedraw", {0, 100, 10, 7, 3});
  game.step();
  EXPECT_EQ(rgba_at(game.picture(), 137, 81), (Rgba{255, 0, 0, 255}));
  game.call("sp_cls", {3});
  EXPECT_TRUE(game.world().sprites.sprites.empty());
}

TEST(Saves, SystemFilesOutliveTheRunEachOnItsOwn) {
  TestGame game;
  const u32 line = game.script.text("read", 42);
  game.call("text", {0, line, kEmptyString, kEmptyString});
  game.call("bgm_set_volume", {30});
  game.call({call_group::kSe, 4}, {-3, 60});
  game.runtime().vm.system_mem[7] = 9;
  EXPECT_EQ(game.value("savesystemdata"), 1);
  game.restart();
  EXPECT_EQ(game.value("bgm_get_volume"), 30);
  EXPECT_EQ(game.value({call_group::kSe, 5}, {-3}), 60);

  game.folder.write("save/tova_data/system.ini", "\xFF");
  game.restart();
  EXPECT_EQ(game.value("bgm_get_volume"), 100);
  EXPECT_EQ(game.runtime().vm.system_mem[7], 9U);
  EXPECT_THAT(game.runtime().text_settings.read_lines, testing::ElementsAre(42));
}

TEST(Saves, CheckpointsAreNumberedOnAndFoundAfterARestart) {
  TestGame game({.dialect = true});
  game.folder.write("save/tova_data/history/hist0000000A.dat", "of an earlier run");
  game.call("history_secondary_icon_enable", {0, 0, 1});
  game.runtime().vm.user_mem[0] = 5;
  game.call("history_save");
  game.restart();
  EXPECT_EQ(game.value("history_exist", {12}), 0);
  EXPECT_EQ(game.call("history_load", {11}), ExtcallOutcome(Yield{-1}));
  EXPECT_EQ(game.runtime().vm.user_mem[0], 5U);
}

}  // namespace
}  // namespace tova::test
