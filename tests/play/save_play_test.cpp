#include <gmock/gmock.h>

#include "harness/test_game.h"
#include "support/sound_files.h"

namespace tova::test {
namespace {

using testing::HasSubstr;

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
  s.call("save", {1, 3});
  s.idle();

  game.step(5);
  game.click(1000, 300);
  const Path file = game.folder.root() / "save/save003.dat";
  for (int frame = 0; frame < 200 && !files::is_regular_file(file); ++frame) game.step();
  ASSERT_TRUE(files::is_regular_file(file));
  game.step(30);
  const RgbaImage expected = game.picture();
  ASSERT_EQ(game.runtime().history.backlog.size(), 1U);

  const ProgramRun run = game.play("--frames 32 " + game.dump(31) + game.dump(32));
  EXPECT_THAT(run.log, HasSubstr("[trace-save] load slot=3 pc="));
  EXPECT_TRUE(game.dumped(31) == expected);
  EXPECT_FALSE(game.dumped(32) == expected) << "the action has stopped";

  game.restart();
  game.step(3);
  EXPECT_EQ(game.runtime().history.backlog.size(), 1U);
  EXPECT_TRUE(game.runtime().sound.bgm_tracks.at(0).loop);
}

TEST(SavePlay, SlotFilesHaveTheirLayoutAndDamagedOnesChangeNothing) {
  TestGame game;
  const Path path = game.folder.root() / "save/save003.dat";
  game.runtime().vm.user_mem[5] = 7;
  game.call("savepoint", {0});
  game.runtime().vm.user_mem[5] = 9;
  game.call("save", {1, 3});
  game.call({10, 32}, {0x55, 3});
  const Bytes file = read_whole_file(path).value();
  EXPECT_EQ(file[0], 0x55);
  EXPECT_EQ(as_chars(file).substr(37412, 8), "TOVARSAV");

  for (const size_t size : {size_t{37412}, file.size() - 1}) {
    game.folder.write("save/save004.dat", ByteSpan(file).first(size));
    EXPECT_EQ(game.value("load", {4}), 0);
    EXPECT_EQ(game.runtime().vm.user_mem[5], 9U);
  }
  game.restart();
  EXPECT_EQ(game.value("load", {3}), 1);
  EXPECT_EQ(game.runtime().vm.user_mem[5], 7U);
}

TEST(SavePlay, SystemMemorySurvivesWithoutTheSettingsFile) {
  TestGame game;
  const Path data = game.folder.root() / "save/tova_data";
  game.runtime().vm.system_mem[9] = 7;
  EXPECT_EQ(game.value("savesystemdata"), 1);
  EXPECT_EQ(files::file_size(data / "system_mem.bin").value(), 56U);
  EXPECT_TRUE(std::filesystem::remove(data / "system.ini"));
  game.restart();
  EXPECT_EQ(game.runtime().vm.system_mem[9], 7U);
}

}  // namespace
}  // namespace tova::test
