#include <gmock/gmock.h>

#include <csignal>
#include <fstream>

#include "harness/test_game.h"
#include "save/portable_save.h"
#include "save/sample_native_save.h"
#include "save/slot_file.h"
#include "support/bytes.h"
#include "support/log_capture.h"
#include "support/sound_files.h"

namespace tova::test {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(SavePlay, ALoadInANewProcessShowsTheSamePixelsAndPlaysOn) {
  TestGame game;
  game.folder.write("theme.wav", wave_file(4410, 1, [](auto...) { return i16{100}; }));
  gamekit::ScriptBuilder& s = game.script;
  s.when(s.call("is_save", {3}), [&] { s.call("load", {3}); });
  s.call("sp_set", {0, 10, 0, "bk_white"});
  s.call("sp_set_ex", {0, 200, 300, 1, "#2060C0"});
  s.call("sp_set_rotate", {30, 0, 0, 1});
  s.call("text_init", {8, 520, 152, 0, 970, 580, 152, 28});
  s.call("btn_init", {kEmptyString, kEmptyString, 1});
  s.call("btn_set", {1, 0, 0, 0, "bk_black", 3, 1});
  s.call("bgm_play", {0, 0, 0, 0, 1, "theme", 0});
  s.call("text", {1, "こんにちは", "灯", kEmptyString});
  s.call("action_position", {4000, 0, 0, 600, 1, 0});
  s.call("action_run", {4000, 0});
  s.call("wait", {1, 100});
  s.call("savepoint", {0});
  const u32 resume_pc = s.address();
  s.call("save", {1, 3});
  s.call({call_group::kHistory, 3});  // only for its trace, which counts the lines
  s.idle();

  game.step(5);
  game.click(1000, 300);
  const Path file = game.folder.root() / "save/save003.dat";
  for (int frame = 0; frame < 200 && !files::is_regular_file(file); ++frame) game.step();
  ASSERT_TRUE(files::is_regular_file(file));
  game.step(30);
  const RgbaImage expected = game.picture();
  game.step();
  const RgbaImage next = game.picture();
  ASSERT_EQ(game.runtime().history.backlog.size(), 1U);

  const ProgramRun run = game.play("--frames 32 " + game.dump(31) + game.dump(32));
  EXPECT_THAT(run.log, HasSubstr(fmt::format("[trace-save] load slot=3 pc=0x{:08X}", resume_pc)));
  EXPECT_THAT(run.log, HasSubstr("[trace-history] history_scroll records=1"));
  EXPECT_THAT(run.log, HasSubstr("[trace-audio] restored bgm slot=0 name=theme"));
  EXPECT_TRUE(game.dumped(31) == expected);
  EXPECT_FALSE(next == expected) << "the action has stopped";
  EXPECT_TRUE(game.dumped(32) == next) << "the action has gone on otherwise";

  game.restart();
  game.step(3);
  EXPECT_EQ(game.runtime().history.backlog.size(), 1U);
  EXPECT_TRUE(game.runtime().sound.bgm_tracks.at(0).loop);
}

// A save may name any number of music tracks, but there are two music slots. Each track past them
// was decoded whole only to find no slot: a crafted save of 64 long tracks made one load take two
// minutes. They are passed over before they are decoded, with one warning.
TEST(SavePlay, TracksBeyondTheMusicSlotsArePassedOverBeforeTheyAreDecoded) {
  TestGame game;
  game.folder.write("theme.wav", flat_wave(500, 0.1));
  gamekit::ScriptBuilder& s = game.script;
  s.call("load", {1});
  s.end();
  SaveSnapshot save{.resume_pc = s.address()};
  s.idle();
  for (i32 channel = 0; channel < 64; ++channel) {
    save.bgm_tracks.push_back({.channel = channel, .name = "theme", .loops = true});
  }
  game.folder.write("save/" + save_slot_file_name(1), write_portable_save(save, {}).value());

  const ProgramRun run = game.play("--frames 8");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.log, HasSubstr("restored bgm slot=1 name=theme\n"));
  EXPECT_THAT(run.log, HasSubstr("restored bgm slot=2 name=theme and those after it are passed "
                                 "over: the save names more tracks than the 2 music slots"));
  EXPECT_THAT(run.log, Not(HasSubstr("name=theme failed")));
}

// Each save holds the number of the next, so the chain only goes on while memory is restored.
TEST(SavePlay, SavesOfEveryVersionLoadAndPlayOn) {
  TestGame game;
  gamekit::ScriptBuilder& s = game.script;
  s.call("load", {1});
  s.end();
  SaveSnapshot save{.resume_pc = s.address()};
  s.call("load", {gamekit::user_mem(0)});
  s.idle();
  save.sprites = {{{gamekit::flat_image(4, 4, 0xFF102030), {}, PixelRect::whole({4, 4})}}};
  save.sprites[0].visible = true;
  for (u32 version = 1; version <= kSaveVersion; ++version) {
    save.user_mem = {version + 1};
    game.folder.write("save/" + save_slot_file_name(static_cast<i32>(version)),
                      write_portable_save(save, {}, version).value());
  }
  EXPECT_THAT(game.play("--frames 40" + game.dump(40)).log,
              HasSubstr("[trace-save] load slot=18 file=false snapshot=false"));
  EXPECT_EQ(rgba_at(game.dumped(40), 1, 1), (Rgba{16, 32, 48, 255}));
}

TEST(SavePlay, DamagedSavesAreRefusedAndTheGameGoesOn) {
  constexpr size_t kPayload = 37412;
  TestGame game;
  gamekit::ScriptBuilder& s = game.script;
  s.call("sp_set_ex", {0, 0, 0, 1, "#2060C0"});
  for (int slot = 1; slot <= 7; ++slot) s.when(s.call("load", {slot}), [&] { s.end(); });
  s.idle();

  // Its header names a line, as one of the older engine does.
  const Bytes header = build_native_save_header({.message_pc = 8});
  const Bytes good = write_portable_save({.resume_pc = 12}, header).value();
  const auto with_bad_byte = [&](size_t at) {
    Bytes file = good;
    file[at] ^= 0x40;
    return file;
  };
  game.folder.write("save/save001.dat", header);
  game.folder.write("save/save002.dat", ByteSpan(good).first(good.size() - 1));
  game.folder.write("save/save003.dat", with_bad_byte(kPayload + 2));   // the magic
  game.folder.write("save/save004.dat", with_bad_byte(kPayload + 8));   // the version
  game.folder.write("save/save005.dat", with_bad_byte(kPayload + 15));  // where it resumes
  game.folder.write("save/save006.dat", with_bad_byte(kPayload + 19));  // a count
  game.folder.write("save/save007.dat", ByteSpan(good).first(kPayload + 5));
  const ProgramRun run = game.play("--frames 3" + game.dump(3));
  for (int slot = 1; slot <= 7; ++slot)
    ASSERT_THAT(run.log, HasSubstr(fmt::format("load slot={} file=true snapshot=false", slot)));
  EXPECT_EQ(rgba_at(game.dumped(3), 5, 5), (Rgba{32, 96, 192, 255}));
}

TEST(SavePlay, ASaveOfTheOlderEngineResumesAfterAClick) {
  TestGame game;
  gamekit::ScriptBuilder& s = game.script;
  s.call("load", {-1});
  s.end();
  game.folder.write("continue.dat", sample_native_save(s.address() - 12).bytes());
  s.call("sp_set_ex", {0, 0, 0, 1, "#2060C0"});
  s.idle();
  const ProgramRun run = game.play("--frames 20 --click 10:5,5" + game.dump(8) + game.dump(20));
  ASSERT_THAT(run.log, HasSubstr("load slot=-1 imported original save"));
  EXPECT_NE(rgba_at(game.dumped(8), 5, 5), (Rgba{32, 96, 192, 255}));
  EXPECT_EQ(rgba_at(game.dumped(20), 5, 5), (Rgba{32, 96, 192, 255}));
}

TEST(SavePlay, SlotFilesHaveTheirLayoutAndDamagedOnesChangeNothing) {
  TestGame game;
  const Path path = game.folder.root() / "save/save003.dat";
  game.runtime().vm.user_mem[5] = 7;
  const u32 resume_pc = game.runtime().main.pc;
  game.call("savepoint", {0});
  game.runtime().vm.user_mem[5] = 9;
  EXPECT_EQ(game.value("save", {1, 3}), 1);
  EXPECT_EQ(game.value({10, 17}), 3);
  game.call({10, 32}, {0x55, 3});
  const Bytes file = read_whole_file(path).value();
  EXPECT_EQ(file[0], 0x55);
  EXPECT_EQ(Bytes(&file[528], &file[548]),
            from_hex("FFFFFFFF 80000000 48000000 00900000 01000000"));
  EXPECT_TRUE(std::all_of(&file[548], &file[37412], [](u8 byte) { return byte == 0; }));
  EXPECT_EQ(as_chars(file).substr(37412, 8), "TOVARSAV");

  for (const size_t size : {size_t{37412}, file.size() - 1}) {
    game.folder.write("save/save004.dat", ByteSpan(file).first(size));
    EXPECT_EQ(game.value("load", {4}), 0);
    EXPECT_EQ(game.runtime().vm.user_mem[5], 9U);
  }
  game.restart();
  EXPECT_EQ(game.value("load", {3}), 1);
  EXPECT_EQ(game.runtime().main.pc, resume_pc);
  EXPECT_EQ(game.runtime().vm.user_mem[5], 7U);
  const LogCapture log;
  std::filesystem::remove(game.folder.root() / "save/save004.dat");
  EXPECT_EQ(game.value("load", {4}), 0);
  EXPECT_TRUE(log.contains("[trace-save] load slot=4 file=false snapshot=false"));
}

std::vector<std::string> slot_files_in(const Path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (std::string name = path_to_utf8(entry.path().filename()); name.ends_with(".dat"))
      names.push_back(std::move(name));
  }
  std::ranges::sort(names);
  return names;
}

// Slot numbers come from the script and links from the game: neither may reach a file that is not
// one of the game's own slots, nor make a copy cost what the machine has.
TEST(SavePlay, CopiesAndLocksReachOnlyTheSlotsInTheGamesFolder) {
  if (kNoLinks) GTEST_SKIP() << kNoLinks;
  TestGame game;
  gamekit::ScriptBuilder& s = game.script;
  for (const i32 dest : {-5, 1000, INT32_MAX}) s.call("copy_file", {3, dest});
  s.call("copy_file", {3, 8});
  s.call("copy_file", {5, 6});
  s.call("save_lock_not_open_savefileno", {7, 1000});
  s.call("is_save_lock", {1000});
  s.call("save_lock_not_open_savefileno", {0x55, 2});
  s.call("copy_file", {2, 4});
  s.call("load", {2});
  s.call("thumbnail_set", {0, 0, 2, 10});
  s.call("thumbnail_set", {100, 100, 3, 11});
  s.idle();

  const NativeSaveHeader red{.thumbnail = Thumbnail::of(gamekit::flat_image(4, 4, 0xFFFF0000))};
  const Bytes slot_file =
      write_portable_save({.resume_pc = 12}, build_native_save_header(red)).value();
  game.folder.write("save/save003.dat", slot_file);
  // As large as a file can be read, but it holds nothing; it costs no disk until it is copied.
  const Path sparse = game.folder.root() / "save/save005.dat";
  std::ofstream(sparse).close();
  std::filesystem::resize_file(sparse, kMaxFileBytes - 1);
  const TempFolder elsewhere;
  const Path outside = elsewhere.write("victim.dat", slot_file);
  std::filesystem::create_symlink(outside, game.folder.root() / "save/save002.dat");

  const ProgramRun run = game.play("--frames 10" + game.dump(10));
  EXPECT_EQ(run.exit_code, 0) << run.log;
  EXPECT_EQ(rgba_at(game.dumped(10), 100, 100), (Rgba{255, 0, 0, 255}));
  EXPECT_NE(rgba_at(game.dumped(10), 0, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_THAT(slot_files_in(game.folder.root() / "save"),
              testing::ElementsAre("save002.dat", "save003.dat", "save005.dat", "save008.dat"));
  EXPECT_EQ(read_whole_file(game.folder.root() / "save/save008.dat").value(), slot_file);
  EXPECT_THAT(run.log, HasSubstr("copy_file dest=6 src=5 failed"));
  EXPECT_THAT(run.log, HasSubstr("is_save_lock slot=1000 value=0"));
  EXPECT_EQ(read_whole_file(outside).value(), slot_file);
  EXPECT_THAT(run.log, HasSubstr("load slot=2 file=false snapshot=false"));
}

// A limit on the size of files stops a write at a known byte, and the write fails there as on a
// full disk: the program does not die of the limit's signal. `path` keeps what it held, or stays
// absent, nothing else is left behind, and the next run that may write it does.
void expect_cut_writes_change_nothing([[maybe_unused]] const TestGame& game,
                                      [[maybe_unused]] const Path& path,
                                      [[maybe_unused]] std::string_view failure,
                                      [[maybe_unused]] std::initializer_list<size_t> limits) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no limit on the size of a file to cut a write short with";
#else
  std::signal(SIGXFSZ, SIG_DFL);  // whatever started the tests may have it ignored
  const auto files_in = [](const Path& folder) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
  };
  const auto old_file = read_whole_file(path);
  const auto unchanged = [&] {
    const auto file = read_whole_file(path);
    return old_file ? file && *file == *old_file : !file;
  };
  const auto run_after = [&](const std::string& shell_setup) {
    return run_tova(fmt::format("'{}' --headless --frames 3", game.folder.root().string()),
                    shell_setup + " QEL_LOG=warn");
  };
  const Path folder = path.parent_path();
  const size_t files_at_first = files_in(folder);
  constexpr size_t kBlock = 512;
  for (const size_t limit : limits) {
    SCOPED_TRACE(limit);
    const ProgramRun failed = run_after(fmt::format("ulimit -c 0; ulimit -f {};", limit / kBlock));
    // A save or the system files that could not be written are lost at the end, and the exit says
    // so, as a program ended by the signal could not.
    EXPECT_EQ(failed.exit_code, failure.starts_with("history") ? 0 : 1) << failed.log;
    EXPECT_THAT(failed.log, HasSubstr(failure));
    EXPECT_THAT(failed.log, HasSubstr("File too large"));
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(files_in(folder), files_at_first) << "the cut write left its temporary file";
  }
  EXPECT_EQ(run_after("").exit_code, 0);
  EXPECT_EQ(files_in(folder), files_at_first + (old_file ? 0 : 1));
#endif
}

// A game whose saves cannot reach the disk, played in a bounded address space, and its pictures of
// 256 MiB each, every one a file of its own so that none shares another's pixels.
struct UnwritableGame : TestGame {
  UnwritableGame() : TestGame({.newer_dialect = true}) {
    folder.write("save", "a file");
    folder.write_png("huge0.png", gamekit::flat_image(8192, 8192, 0xFF0000FF));
  }

  void show_huge_picture(int i) {
    if (i > 0) {
      std::filesystem::copy_file(folder.root() / "huge0.png",
                                 folder.root() / fmt::format("huge{}.png", i));
    }
    script.call("sp_set_ex", {0, 0, 0, 1, fmt::format("huge{}", i)});
  }

  ProgramRun run() {
    script.idle();
    write_script();
    // A frame decodes one such picture: it touches all the bytes that a frame may.
    return run_tova(fmt::format("'{}' --headless --frames 16", folder.root().string()),
                    "ulimit -v 2500000; QEL_LOG=debug");
  }
};

// Saves that cannot reach the disk are held in memory, each with the pictures of its scene. A game
// that shows a new large picture before each save would keep them all, were they not bounded.
TEST(SavePlay, WhatTheSavesHeldInMemoryKeepOfPicturesIsBounded) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  constexpr int kPictures = 7;
  UnwritableGame game;
  gamekit::ScriptBuilder& s = game.script;
  for (int i = 0; i < kPictures; ++i) {
    game.show_huge_picture(i);
    s.call("savepoint", {0});
    // The first picture is held by many saves, and counts once.
    for (const i32 slot : i == 0 ? std::vector<i32>{100, 101, 102, 103, 104} : std::vector{i})
      s.call("save", {0, slot});
  }
  for (const i32 slot : {100, 3, 4}) s.call("is_save", {slot});

  const ProgramRun run = game.run();
  ASSERT_EQ(run.exit_code, 1) << "the saves held are lost at the end" << run.log;
  EXPECT_THAT(run.log, testing::Not(HasSubstr("MiB that the pictures of a scene may hold")));
  // Beside the one that the scene shows, four pictures of 256 MiB and their thumbnails pass 1 GiB.
  for (const i32 slot : {4, 5, 6})
    EXPECT_THAT(run.log, HasSubstr(fmt::format("save slot={} not kept in memory", slot)));
  EXPECT_THAT(run.log, testing::Not(HasSubstr("save slot=3 not kept")));
  EXPECT_THAT(run.log, HasSubstr("is_save slot=100 -> 1"));
  EXPECT_THAT(run.log, HasSubstr("is_save slot=3 -> 1"));
  EXPECT_THAT(run.log, HasSubstr("is_save slot=4 -> 0"));
}

// Checkpoints that cannot reach the disk stay in memory, each with the pictures of its scene, and
// a game takes one at every choice. They share the budget of the saves held in memory.
TEST(SavePlay, WhatTheCheckpointsHeldInMemoryKeepOfPicturesIsBounded) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  constexpr int kPictures = 9;
  UnwritableGame game;
  gamekit::ScriptBuilder& s = game.script;
  s.call("history_secondary_icon_enable", {0, 0, 1});
  for (int i = 0; i < kPictures; ++i) {
    game.show_huge_picture(i);
    s.call("history_save");
  }
  s.call("savepoint", {0});
  s.call("save", {0, 1});
  // Writes "checkpoint_id=" and whether the checkpoint is there.
  for (const i32 id : {1, 5, 6, kPictures})
    s.call("process_checkpoint_set", {s.call("history_exist", {id})});

  const ProgramRun run = game.run();
  ASSERT_EQ(run.exit_code, 0) << run.log;
  EXPECT_THAT(run.log, HasSubstr("history checkpoint write failed"));
  // Beside the one that the scene shows, four pictures of 256 MiB would be the whole 1 GiB, and
  // the memories that each checkpoint holds beside its pictures leave room for three.
  for (int id = 1; id <= kPictures; ++id) {
    EXPECT_EQ(run.log.find(fmt::format("history checkpoint {} not kept in memory", id)) !=
                  std::string::npos,
              id >= 5)
        << id;
  }
  EXPECT_THAT(run.log, HasSubstr("save slot=1 not kept in memory"));
  std::string exist;
  for (size_t at = 0; (at = run.log.find("checkpoint_id=", at)) != std::string::npos; ++at)
    exist += run.log[at + 14];
  EXPECT_EQ(exist, "1000");
}

TEST(SavePlay, ASaveThatFailsPartWayLeavesTheOldFileWhole) {
  TestGame game;
  game.script.call("savepoint", {0});
  game.script.call("save", {1, 3});
  game.script.idle();
  game.runtime().vm.user_mem[5] = 7;
  game.call("savepoint", {0});
  game.call("save", {1, 3});
  const Path path = game.folder.root() / "save/save003.dat";
  const size_t size = files::file_size(path).value();
  // In the thumbnail, in the memories and in the last block.
  expect_cut_writes_change_nothing(game, path, "save slot=3 file failed",
                                   {8192, size / 2, size - 1});
  if (IsSkipped()) return;
  EXPECT_EQ(game.value("load", {3}), 1);
  EXPECT_EQ(game.runtime().vm.user_mem[5], 0U);
}

TEST(SavePlay, TheSystemMemoryAndACheckpointAreWrittenWholeOrNotAtAll) {
  TestGame game;
  game.script.mov(gamekit::system_mem(0), 2);  // word 0, as variable 0 is
  game.script.call("savesystemdata");
  game.script.idle();
  game.runtime().vm.system_mem.back() = 1;
  ASSERT_EQ(game.value("savesystemdata"), 1);
  const Path memory = game.folder.root() / "save/tova_data/system_mem.bin";
  const size_t size = files::file_size(memory).value();
  expect_cut_writes_change_nothing(game, memory, "savesystemdata system_mem failed",
                                   {8192, size / 2, size - 1});
  if (IsSkipped()) return;
  game.restart();
  EXPECT_EQ(game.runtime().vm.system_mem[0], 2U);
  EXPECT_EQ(game.runtime().vm.system_mem.back(), 1U);

  // Each run takes the next number, so the file of the first is left alone.
  TestGame newer({.newer_dialect = true});
  newer.script.call("history_secondary_icon_enable", {0, 0, 1});
  newer.script.call("history_save");
  newer.script.idle();
  newer.call("history_secondary_icon_enable", {0, 0, 1});
  newer.call("history_save");
  const Path folder = newer.folder.root() / "save/tova_data/history";
  const Bytes first = read_whole_file(folder / "hist00000001.dat").value();
  expect_cut_writes_change_nothing(newer, folder / "hist00000002.dat",
                                   "history checkpoint write failed",
                                   {8192, first.size() / 2, first.size() - 4096});
  EXPECT_TRUE(read_whole_file(folder / "hist00000001.dat").value() == first);
  EXPECT_TRUE(read_portable_save(read_whole_file(folder / "hist00000002.dat").value()));
}

TEST(SavePlay, SystemMemorySurvivesWithoutTheSettingsFile) {
  TestGame game;
  const Path data = game.folder.root() / "save/tova_data";
  game.runtime().vm.system_mem[9] = 7;
  EXPECT_EQ(game.value("savesystemdata"), 1);
  EXPECT_EQ(files::file_size(data / "system_mem.bin").value(), 56U);
  Bytes memory = from_hex("544F5641524D454D 01000000 0A000000");  // TOVARMEM, version, count
  memory.resize(16 + 9 * 4);
  memory.push_back(7);
  memory.resize(56);
  EXPECT_EQ(read_whole_file(data / "system_mem.bin").value(), memory);
  EXPECT_EQ(files::file_size(data / "read_lines.bin").value(), 16U);
  EXPECT_TRUE(as_chars(read_whole_file(data / "system.ini").value())
                  .starts_with("master_volume_percent=100\nmaster_muted=0\n"));
  EXPECT_TRUE(std::filesystem::remove(data / "system.ini"));
  game.restart();
  EXPECT_EQ(game.runtime().vm.system_mem[9], 7U);
}

}  // namespace
}  // namespace tova::test
