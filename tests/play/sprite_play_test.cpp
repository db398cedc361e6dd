// Sprites, actions and transitions in the frames of the real program. The script starts in frame 1
// and a frame lasts 16 ms.
#include <gmock/gmock.h>

#include "base/byte_io.h"
#include "harness/test_game.h"
#include "support/bytes.h"

namespace tova::test {
namespace {

using gamekit::var;
using testing::HasSubstr;

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};

// A red solid at (100, 50) in slot 1, over a white backdrop.
struct RedOnWhite : TestGame {
  RedOnWhite() {
    script.call("sp_set", {0, 10, 0, "bk_white"});
    script.call("sp_set_ex", {0, 50, 100, 1, "#FF0000"});
  }

  void wait(int ms) { script.call("wait", {0, ms}); }

  // Writes "checkpoint_id=" and the number to the log.
  void report(const gamekit::Argument& number) { script.call("process_checkpoint_set", {number}); }

  // Plays up to the last of the frames, and dumps each.
  ProgramRun film(const std::vector<int>& frames) {
    script.idle();
    std::string options = fmt::format("--frames {}", frames.back());
    for (const int frame : frames) options += dump(frame);
    const ProgramRun run = play(options);
    EXPECT_EQ(run.exit_code, 0) << run.log;
    return run;
  }

  u32 red_edge(int frame) const {
    const RgbaImage image = dumped(frame);
    u32 x = 0;
    while (rgba_at(image, x, 50) != kRed) ++x;
    return x;
  }
};

TEST(SpritePlay, CropsFadesAndFiltersASolid) {
  RedOnWhite game;
  gamekit::ScriptBuilder& s = game.script;
  s.call("sp_set_rect", {40, 60, 0, 0, 1});
  s.call("sp_set_alpha", {128, 1});
  game.wait(100);
  s.call("sp_set_alpha", {255, 1});
  s.call("set_filter", {1, 1});
  game.wait(100);
  s.call("set_filter", {0, 1});
  game.report(s.call({3, 29}, {1}));

  EXPECT_THAT(game.film({1, 14, 24}).log, HasSubstr("checkpoint_id=1280\n"));
  const RgbaImage first = game.dumped(1);
  EXPECT_EQ(rgba_at(first, 100, 50), (Rgba{255, 127, 127, 255}));
  EXPECT_EQ(rgba_at(first, 159, 89), (Rgba{255, 127, 127, 255}));
  EXPECT_EQ(rgba_at(first, 99, 50), kWhite);
  EXPECT_EQ(rgba_at(first, 160, 50), kWhite);
  EXPECT_EQ(rgba_at(game.dumped(14), 100, 50), (Rgba{126, 91, 57, 255}));
  EXPECT_EQ(rgba_at(game.dumped(24), 100, 50), kRed);
}

TEST(SpritePlay, AnActionMovesASpriteAndLeavesItThere) {
  RedOnWhite game;
  gamekit::ScriptBuilder& s = game.script;
  s.call("action_position", {160, 0, 0, 100, 1, 0});
  s.call("action_run", {1000, 0});
  game.wait(1008);
  s.call("sp_set_scale", {100, 1});
  s.call({3, 28}, {-1, -1, 5, 1});
  s.mov(var(1), 1);  // operands count from the end of the header, which has four words
  game.report(Operand::of(OperandKind::MemDat, 1));

  EXPECT_THAT(game.film({2, 7, 11, 70}).log, HasSubstr("checkpoint_id=200\n"));
  EXPECT_EQ(game.red_edge(2), 100);
  EXPECT_EQ(game.red_edge(7), 150);
  EXPECT_EQ(game.red_edge(11), 200);
  EXPECT_EQ(game.red_edge(70), 200);
}

TEST(SpritePlay, ASlotCrossfadesWhateverTheTransitionId) {
  for (const int id : {1, 2}) {
    SCOPED_TRACE(id);
    RedOnWhite game;
    game.script.call("sp_copy_image", {1});
    game.script.call("sp_set_ex", {0, 50, 100, 1, "#0000FF"});
    game.script.call("sp_transition", {160, id, 1});
    game.film({1, 6, 11});
    EXPECT_EQ(rgba_at(game.dumped(1), 200, 200), kRed);
    EXPECT_EQ(rgba_at(game.dumped(6), 200, 200), (Rgba{128, 0, 127, 255}));
    EXPECT_EQ(rgba_at(game.dumped(11), 200, 200), (Rgba{0, 0, 255, 255}));
  }
}

// A game's file may seem as large as a file can be, and cost no disk while it is sparse: reading
// it must not cost the memory that it seems to hold, once for each time it is named.
TEST(SpritePlay, AnImageLargerThanItsFormatCanBeIsRefusedUnread) {
  TestGame game;
  ByteWriter red;  // one pixel, padded as some writers do and without a file size
  red.append("BM").zeros(8).write<u32>(54).write<u32>(40).write<i32>(1).write<i32>(1);
  red.write<u16>(1).write<u16>(24).zeros(24).append(from_hex("0000FF00 0000"));
  game.folder.write("red.bmp", red.bytes());
  game.folder.write("padded.bmp", red.bytes());
  std::filesystem::resize_file(game.folder.root() / "padded.bmp", 64 << 20);
  game.folder.write("sparse.bmp", "");
  std::filesystem::resize_file(game.folder.root() / "sparse.bmp", kMaxFileBytes - 1);
  gamekit::ScriptBuilder& s = game.script;
  s.call("sp_set_ex", {0, 0, 0, 1, "red"});
  for (const char* name : {"padded", "sparse"}) s.call("sp_set_ex", {0, 0, 100, 2, name});
  s.idle();
  const ProgramRun run = game.play("--frames 3" + game.dump(3));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(rgba_at(game.dumped(3), 0, 0), kRed);
  for (const char* name : {"padded.bmp is too large", "sparse.bmp is too large"})
    EXPECT_THAT(run.log, HasSubstr(name));
}

// Each picture has its bound, but a game may name as many as it likes, and a machine may have less
// memory than the largest few take. What the scene cannot hold is refused, and the game goes on.
TEST(SpritePlay, PicturesBeyondWhatTheSceneMayHoldAreRefusedAndTheGameGoesOn) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  constexpr int kPictures = 16;  // of 256 MiB each, 277 KiB on the disk
  TestGame game({.newer_dialect = true});
  game.script.call("sp_set_ex", {0, 0, 0, kPictures + 1, "#FF0000"});  // above them all
  game.folder.write_png("huge0.png", gamekit::flat_image(8192, 8192, 0xFF0000FF));
  for (int i = 0; i < kPictures; ++i) {
    if (i > 0) {
      std::filesystem::copy_file(game.folder.root() / "huge0.png",
                                 game.folder.root() / fmt::format("huge{}.png", i));
    }
    game.script.call("sp_set_ex", {0, 0, 0, i + 1, fmt::format("huge{}", i)});
  }
  game.script.idle();
  game.write_script();
  // A frame decodes one such picture: it touches all the bytes that a frame may.
  constexpr int kLastFrame = kPictures + 4;
  const ProgramRun run =
      run_tova(fmt::format("'{}' --headless --frames {} {}", game.folder.root().string(),
                           kLastFrame, game.dump(kLastFrame)),
               "ulimit -v 2500000; QEL_LOG=warn");
  ASSERT_EQ(run.exit_code, 0) << run.log;
  size_t refused = 0;
  for (size_t at = run.log.find("MiB that the pictures of a scene may hold");
       at != std::string::npos;
       at = run.log.find("MiB that the pictures of a scene may hold", at + 1))
    ++refused;
  EXPECT_EQ(refused, kPictures - 3U) << "three fit in 1 GiB beside the solid";
  EXPECT_EQ(rgba_at(game.dumped(kLastFrame), 0, 0), kRed);
}

// A script may park sprites far off the screen on either side, frame after frame.
TEST(SpritePlay, ASpriteFarOffTheScreenIsReportedOnce) {
  TestGame game;
  gamekit::ScriptBuilder& s = game.script;
  s.call("sp_set_ex", {0, 0, -5000, 1, "#FF0000"});
  s.call("sp_set_ex", {0, 0, 5000, 2, "#FF0000"});
  s.call("sp_set_ex", {0, -6000, 0, 3, "#FF0000"});
  s.idle();
  game.write_script();
  const ProgramRun run = run_tova(
      fmt::format("'{}' --headless --frames 200", game.folder.root().string()), "QEL_LOG=warn");
  EXPECT_EQ(run.exit_code, 0);
  size_t warnings = 0;
  for (size_t at = run.log.find("[trace-sprite-invariant]"); at != std::string::npos;
       at = run.log.find("[trace-sprite-invariant]", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 3U) << run.log.substr(0, 2000);
}

}  // namespace
}  // namespace tova::test
