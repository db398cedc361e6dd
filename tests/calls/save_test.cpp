// Slots, system files and checkpoints, through their calls.
#include <gmock/gmock.h>

#include <chrono>

#include "harness/test_game.h"
#include "runtime/savepoints.h"
#include "runtime/snapshot_capture.h"
#include "save/memory_saves.h"
#include "save/portable_save.h"
#include "save/slot_file.h"
#include "support/log_capture.h"
#include "support/results.h"

namespace tova::test {
namespace {

using namespace std::string_view_literals;

// A save writes out the scene that the last savepoint captured, so the savepoint has to come
// first. Without one the slot stays empty, as SlotsAreCopiedLockedShownAndDeleted shows. The
// restart then leaves the file as the source of what a later load brings back.
void save_and_restart(TestGame& game) {
  game.call("savepoint", {0});
  game.call("save", {0, 0});
  game.restart();
}

// The two calls put one sprite and one button in the world, so that the comparisons below have
// something to lose. The snapshot goes through the file's bytes without touching the disk, and a
// field that the writer or the reader forgets shows up as an inequality.
TEST(Saves, AFileLosesNothingOfACapturedScene) {
  TestGame game;
  game.call("sp_set_ex", {0, 0, 0, 4, "#80102030"});
  game.call("btn_set", {1, 0, 0, 3, "bk_white", 2, 1});
  const SaveSnapshot snapshot = capture_runtime_snapshot(game.world());
  const auto read = read_portable_save(write_portable_save(snapshot).value());
  ASSERT_OK(read);
  EXPECT_TRUE(read->sprites == snapshot.sprites);
  EXPECT_TRUE(read->buttons == snapshot.buttons);
  EXPECT_TRUE(read->action_snapshot.target_records == snapshot.action_snapshot.target_records);
}

TEST(Saves, ALoadKeepsEveryLaneOfAParentAndTheEndOfALargeDataMemory) {
  TestGame game;
  // Both children hang from parent 1, in lanes 0 and 3. A format that kept one child for each
  // parent would lose one of them.
  const std::map<LaneKey, i32> children{{{1, 0}, 5}, {{1, 3}, 6}};
  game.runtime().stage.links.target_render_sources = children;
  game.runtime().vm.memdat.assign(70000, 1);
  save_and_restart(game);
  // The memory is filled with another value after the restart, so the two checks can tell restored
  // words from untouched ones. The load brings back the first 65536 words: index 65535 reads 1
  // again, while index 65536 keeps the 2 and the memory is not shortened.
  game.runtime().vm.memdat.assign(70000, 2);
  EXPECT_EQ(game.value("load", {0}), 1);
  EXPECT_EQ(game.runtime().stage.links.target_render_sources, children);
  EXPECT_EQ(game.runtime().vm.memdat.at(65535), 1U);
  EXPECT_EQ(game.runtime().vm.memdat.at(65536), 2U);
}

TEST(Saves, AGameThatUsesEveryLaneCanStillBeSaved) {
  TestGame game({.newer_dialect = true});
  // 129 parents with 8 lanes each make 1032 calls. The table must stand exactly at its limit when
  // the snapshot is taken, because the writer has to accept a full table too.
  for (int parent = -1; parent <= 127; ++parent) {
    for (int lane = 0; lane < 8; ++lane) game.call("sp_target_render_run", {lane, parent});
  }
  EXPECT_EQ(game.runtime().stage.links.target_render_lanes.size(), SpriteLinks::kMaxLanes);
  EXPECT_OK(write_portable_save(capture_runtime_snapshot(game.world())));
}

TEST(Saves, ALoadedButtonHasAClickPointOnlyAboveZero) {
  TestGame game;
  for (const i32 point : {0, 5}) {
    game.call("btn_set", {1, 0, 0, 0, "bk_white", point, 1});
    // The click point is set by hand to the same number as the button's key, so both buttons hold
    // a value when they are saved. Reading turns the 0 into no click point at all and keeps the 5.
    game.runtime().buttons.buttons.at({1, point}).gosub_point = point;
  }
  save_and_restart(game);
  game.call("load", {0});
  EXPECT_EQ(game.runtime().buttons.buttons.at({1, 0}).gosub_point, std::nullopt);
  EXPECT_EQ(game.runtime().buttons.buttons.at({1, 5}).gosub_point, 5);
}

// The locked savepoint still holds memory value 1, so the second savepoint call, made with 2,
// changes nothing and slot 3 gets the 1. The call with 1000 drops the savepoint in spite of the
// lock, which is why the save to slot 4 writes nothing and its load answers 0. The save to slot -1
// must not count as the newest file either.
TEST(Saves, ALockKeepsTheSavepointAndAClearDropsIt) {
  TestGame game;
  Words& memory = game.runtime().vm.user_mem;
  memory[0] = 1;
  game.call("savepoint", {0});
  game.call("save_point_lock", {1});
  memory[0] = 2;
  game.call("savepoint", {0});
  game.call("save", {1, 3});
  game.call("save", {1, -1});
  game.call("savepoint", {1000});
  game.call("save", {1, 4});
  EXPECT_EQ(game.value("get_new_savefile"), 3);
  EXPECT_EQ(game.value("load", {4}), 0);
  EXPECT_EQ(game.value("is_prev_data"), 0);
  EXPECT_EQ(game.value("load", {3}), 1);
  EXPECT_EQ(memory[0], 1U);
}

TEST(Saves, TheSaveFolderComesFirstAndTheDataFolderStandsIn) {
  TestGame game;
  // Each file carries its own number in the first word of user memory, so the number read back
  // after a load tells which file was chosen.
  const auto file_with = [&](u32 value) {
    game.runtime().vm.user_mem[0] = value;
    return write_portable_save(capture_runtime_snapshot(game.world())).value();
  };
  const auto loaded = [&] { return game.value("load", {12}) ? game.runtime().vm.user_mem[0] : 0; };
  game.folder.write("save/tova_data/save012.sav", file_with(1));
  game.folder.write("補丁/存档/save012.dat", file_with(2));
  EXPECT_EQ(loaded(), 2U);
  game.folder.write("save012.dat", file_with(3));
  game.folder.write("save/save012.dat", file_with(4));
  EXPECT_EQ(loaded(), 4U);
  // Before this line the file under "save" wins over the three others. Once it is damaged, the
  // load takes the .sav file in the data folder, number 1, and not the copies in the root or the
  // patch folder, numbers 3 and 2.
  game.folder.write("save/save012.dat", "damaged");
  EXPECT_EQ(loaded(), 1U);
}

TEST(Saves, TheSaveScreenShowsTheLineAndTheFilesTimeInUtc) {
  using namespace std::chrono;
  const LogCapture log;
  TestGame game;
  game.call("text", {0, "こんにちは", "灯", kEmptyString});
  save_and_restart(game);
  const Path& root = game.folder.root();
  // The title is the speaker, a space and the line. The two bytes before the space are the
  // speaker's single character in Shift-JIS.
  EXPECT_TRUE(slot_files(game.world()).read_header(0)->title.starts_with("\x93\x94 "))
      << "in Shift-JIS";
  // The time on the screen comes from the file's modification time, so it is set here, after the
  // save has been written. 31 December 1999 was a Friday, hence the 金 in the expected text.
  std::filesystem::last_write_time(
      save_slot_path(root, 0),
      file_clock::from_sys(sys_days(year(1999) / 12 / 31) + 14h + 25min + 3s));

  // The four times are drawn at one place, the two dates at a second and the title at a third. A
  // later draw replaces what stood at its place, so seven draws leave three sprites. In the log
  // search " pos=" closes the text, or "1425" would also be found in "142503".
  for (const int mode : {1, 2, 3, 7}) game.call("savetimedraw", {mode, 0, 0, 0, 3});
  for (const int weekday : {0, 1}) game.call("savedaydraw", {weekday, 30, 0, 0, 3});
  game.call("savetextdraw", {60, 0, 0, 3});
  for (const char* text :
       {"142503", "14:25", "1425", "14:25:03", "99/12/31", "99/12/31 (金)", "灯 こんにちは"})
    EXPECT_EQ(log.count(fmt::format("text={} pos=", text)), 1) << text;
  EXPECT_EQ(game.world().sprites.sprites.size(), 3U) << "one for each place";
}

TEST(Saves, AThumbnailKeepsTheSizeAtWhichItWasMade) {
  TestGame game;
  // The red of each pixel is its column and the green its row, so a colour in the thumbnail names
  // the source pixel it came from.
  game.folder.write_png("ramp", gamekit::paint_image(32, 16, [](u32 x, u32 y) {
                          return 0xFF000000 | x << 16 | y << 8;
                        }));
  game.call("savepoint", {0});
  game.call("save_set_thumbnail_size", {8, 16});
  game.call("save_thumbnail_mosaic_set", {1});
  game.call("load_thumbnail", {"ramp"});
  // A picture that cannot be found leaves the thumbnail made from "ramp" in place.
  game.call("load_thumbnail", {"missing"});
  // The new size comes after the thumbnail was made and does not change it. The picture stays 16
  // wide and 8 high, half the ramp each way.
  game.call("save_set_thumbnail_size", {50, 50});
  game.call("save", {0, 0});
  const RgbaImage picture = slot_files(game.world()).read_header(0)->thumbnail.image();
  ASSERT_EQ(picture.width, 16U);
  // The mosaic gives each block the colour of its top left pixel. With blocks of 6, pixel (5, 5)
  // takes (0, 0), and pixel (15, 7) takes (12, 6), which is column 24 and row 12 of the ramp.
  EXPECT_EQ(rgba_at(picture, 5, 5), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(rgba_at(picture, 15, 7), (Rgba{24, 12, 0, 255}));
}

TEST(Saves, SettingsAreReadLeniently) {
  const LogCapture log;
  TestGame game;
  // Spaces and carriage returns are trimmed, 150 is cut to 100, and a word in place of a number
  // reads as 0. Keys are case-sensitive, so BGM_MUTED is ignored, as are a line without "=" and a
  // suffix that is no number. Of two lines with one key the last counts, and a switch set to 9 is
  // written back as 1.
  game.folder.write("save/tova_data/system.ini",
                    " master_volume_percent = 150 \r\nbgm_volume_percent=loud\nBGM_MUTED=1\n"
                    "voice_volume_percent=+7\ntext_speed_percent=-1\nskip_gate=7\nmaster_muted\n"
                    "se_volume_percent_3=40\nse_volume_percent_3=60\nse_volume_percent_x=1\n"
                    "voice_ex_enabled_-2=9\n");
  // The sv suffix keeps the zero bytes, at the first of which a plain C string would end. The
  // damaged list is reported and does not stop the settings from being read and written.
  game.folder.write("save/tova_data/read_lines.bin", "TOVARLIN\1\0\0\0\2\0\0\0abcd"sv);
  game.call("savesystemdata");
  EXPECT_TRUE(log.contains("truncated TOVARLIN body"));
  EXPECT_EQ(as_chars(read_whole_file(tova_data_dir(game.folder.root()) / "system.ini").value()),
            "master_volume_percent=100\nmaster_muted=0\nbgm_volume_percent=0\nbgm_muted=0\n"
            "voice_volume_percent=7\nvoice_muted=0\ntext_skip_enabled=0\ntext_auto_enabled=0\n"
            "text_speed_percent=100\nauto_speed_percent=50\nskip_gate=7\nse_volume_percent_3=60\n"
            "voice_ex_enabled_-2=1\n");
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
  // A plain file named "save" keeps the folder of that name from being created, so the next write
  // fails.
  game.folder.write("save", "a file");
  save_value(2);
  EXPECT_TRUE(log.contains("save slot=2 file failed"));
  // The copy has to come from memory as well: slot 3 must give 2, not the 1 of the old file in the
  // root.
  EXPECT_EQ(game.value("copy_file", {2, 3}), 1);
  for (const i32 slot : {2, 3}) {
    // The word is cleared before each load, so a 2 left by the previous round cannot pass for a
    // loaded one.
    game.runtime().vm.user_mem[0] = 0;
    EXPECT_EQ(game.value("load", {slot}), 1);
    EXPECT_EQ(game.runtime().vm.user_mem[0], 2U) << slot;
  }
}

// Saves whose files cannot be written are held against the world's budget, whatever bound it has:
// the refusal is warned of once until the bound holds a save again.
TEST(Saves, SavesHeldInMemoryAreBoundByTheWorldsBudget) {
  TestGame game;
  game.folder.write("save", "a file");
  game.call("savepoint", {0});
  game.call("save", {0, 0});
  const SaveSnapshot& first = *game.runtime().save.memory_slots.at(0);
  const u64 one = held_bytes(first) + first.thumbnail.pixels.size();
  // The bound has room for one save and half of another, measured on the save that slot 0 already
  // holds. Slot 0 can therefore be replaced, but no second slot fits beside it.
  game.world().budget = HoldBudget{{HoldBound::HeldSaves, one + held_bytes(first) / 2}};

  const LogCapture log("warn");
  // Slot 1 is refused with a warning and slot 2 in silence. Slot 0 is held again, which arms the
  // warning, and slot 3 is refused with the second one.
  for (const i32 slot : {1, 2, 0, 3}) game.call("save", {0, slot});
  EXPECT_THAT(game.runtime().save.memory_slots, testing::ElementsAre(testing::Key(0)));
  EXPECT_EQ(log.count("is refused: "), 2) << "once, and again after slot 0 was held";
  EXPECT_EQ(log.count("keeping save slot=1 in memory is refused: "), 1);
  EXPECT_EQ(log.count("keeping save slot=3 in memory is refused: "), 1);
  EXPECT_EQ(log.count("that the saves and checkpoints held in memory may hold"), 2);
}

TEST(Saves, SlotsAreCopiedLockedShownAndDeleted) {
  TestGame game;
  game.call("save", {0, 1});
  EXPECT_EQ(game.value("is_save", {-1}), 0) << "there was no savepoint";
  game.call("sp_set_ex", {0, 0, 0, 0, "#FF0000"});
  game.call("savepoint", {0});
  // The huge size has to be brought within bounds before any pixels are allocated. The thumbnail
  // is still large enough for the pixel check below.
  game.call("save_set_thumbnail_size", {INT32_MAX, INT32_MAX});
  game.call("save", {0, 1});
  game.call("save_lock_not_open_savefileno", {5, 1});
  // Copying a slot onto itself succeeds and leaves it whole, since the next copy still finds it.
  EXPECT_EQ(game.value("copy_file", {1, 1}), 1);
  EXPECT_EQ(game.value("copy_file", {1, 7}), 1);
  EXPECT_EQ(game.value("delete_file", {1}), 1);

  game.restart();
  EXPECT_EQ(game.value("is_save", {1}), 0);
  // The lock value 5 was given to slot 1 and travelled with the copy to slot 7.
  EXPECT_EQ(game.value("is_save_lock", {7}), 5);
  game.call("thumbnail_set", {10, 10, 7, 3});
  game.call("savetimedraw", {0, 100, 10, 7, 3});
  game.step();
  // This pixel lies 127 to the right of and 71 below the picture's corner at (10, 10), so red here
  // means that the thumbnail covers at least 128 by 72.
  EXPECT_EQ(rgba_at(game.picture(), 137, 81), (Rgba{255, 0, 0, 255}));
  game.call("sp_cls", {3});
  EXPECT_TRUE(game.world().sprites.sprites.empty());
}

TEST(Saves, SystemFilesOutliveTheRunEachOnItsOwn) {
  TestGame game;
  const u32 line = game.script.text("read", 42);
  // Showing the line is what marks it as read. Its number, 42, is what the list of read lines
  // holds at the end.
  game.call("text", {0, line, kEmptyString, kEmptyString});
  game.call("bgm_set_volume", {30});
  game.call({call_group::kSe, 4}, {-3, 60});
  game.runtime().vm.system_mem[7] = 9;
  EXPECT_EQ(game.value("savesystemdata"), 1);
  game.restart();
  EXPECT_EQ(game.value("bgm_get_volume"), 30);
  EXPECT_EQ(game.value({call_group::kSe, 5}, {-3}), 60);

  // One unreadable file costs only its own contents: the volume falls back to 100, while system
  // memory and the read lines come back from theirs.
  game.folder.write("save/tova_data/system.ini", "\xFF");
  game.restart();
  EXPECT_EQ(game.value("bgm_get_volume"), 100);
  EXPECT_EQ(game.runtime().vm.system_mem[7], 9U);
  EXPECT_THAT(game.runtime().text_settings.read_lines, testing::ElementsAre(42));
}

TEST(Saves, CheckpointsAreNumberedOnAndFoundAfterARestart) {
  TestGame game({.newer_dialect = true});
  // The file name counts in hexadecimal, so the earlier run ended at 10 and the next checkpoint
  // gets 11, although the old file's content is no snapshot.
  game.folder.write("save/tova_data/history/hist0000000A.dat", "of an earlier run");
  game.call("history_secondary_icon_enable", {0, 0, 1});
  game.runtime().vm.user_mem[0] = 5;
  game.call("history_save");
  game.restart();
  EXPECT_EQ(game.value("history_exist", {12}), 0);
  EXPECT_EQ(game.call("history_load", {11}), ExtcallOutcome(Yield{-1}));
  EXPECT_EQ(game.runtime().vm.user_mem[0], 5U);

  // This snapshot is well formed, but its resume address lies outside the script. The checkpoint
  // exists, yet loading it answers 0 and must not have changed anything: the memory keeps its 5
  // and does not take the 6.
  SaveSnapshot outside{.resume_pc = 0x10000000};
  outside.user_mem = {6};
  game.folder.write("save/tova_data/history/hist00000020.dat",
                    write_portable_save(outside).value());
  EXPECT_EQ(game.value("history_exist", {32}), 1);
  EXPECT_EQ(game.value("history_load", {32}), 0);
  EXPECT_EQ(game.runtime().vm.user_mem[0], 5U);
}

}  // namespace
}  // namespace tova::test
