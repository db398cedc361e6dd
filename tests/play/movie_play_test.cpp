#include <gmock/gmock.h>

#include "base/byte_io.h"
#include "codec/mpeg/streams.h"
#include "gamekit/movie_writer.h"
#include "harness/script_reports.h"
#include "harness/test_game.h"
#include "support/media.h"

namespace tova::test {
namespace {

using testing::HasSubstr;
using testing::Not;

// Two seconds of grey, and then the script halts.
void write_opening(TestGame& game, int flags) {
  game.folder.write("op.mpg", gamekit::encode_movie(
                                  50, [](u32) { return gamekit::flat_image(16, 16, 0xFF828282); }));
  game.script.call("movie_play", {0, "nope"});
  game.script.call("movie_play", {flags, "op"});
  game.script.end();
}

TEST(MoviePlay, FillsTheScreenAndHoldsTheScriptThroughALeftClick) {
  TestGame game;
  write_opening(game, 0);
  const ProgramRun run = game.play("--frames 300 --click 5:9,9 " + game.dump(125));
  EXPECT_THAT(run.out, HasSubstr("After 126 frames "));
  EXPECT_THAT(run.log, HasSubstr("movie_play could not find a supported movie for nope"));
  EXPECT_EQ(rgba_at(game.dumped(125), 1279, 719), (Rgba{130, 130, 130, 255}));
}

TEST(MoviePlay, FadesOutForASecondWhenSkipped) {
  TestGame game;
  write_opening(game, 0);
  EXPECT_THAT(game.play("--frames 300 --key 10:Escape " + game.dump(42)).out,
              HasSubstr("After 73 frames "));
  EXPECT_THAT(rgba_at(game.dumped(42), 640, 360)[0],
              testing::AllOf(testing::Gt(55), testing::Lt(100)));
}

TEST(MoviePlay, ASpritesMovieLoops) {
  TestGame game;
  game.folder.write("lamp.mpg", gamekit::encode_movie(10, [](u32 k) {
                      return gamekit::flat_image(16, 16, k < 5 ? 0xFF000000 : 0xFFFFFFFF);
                    }));
  game.script.call("msp_set_loop_sp_ep", {0, 0, 1, 0, 0, 0, 3, "lamp"});
  game.script.idle();
  game.play("--frames 45" + game.dump(20) + game.dump(32) + game.dump(45));  // 25 frames a round
  for (const auto& [frame, level] : {std::pair{20, 255}, {32, 0}, {45, 255}}) {
    EXPECT_EQ(rgba_at(game.dumped(frame), 8, 8)[0], level) << frame;
  }
}

// A game may show one movie in many sprites. They share its file and its sound, so sixteen of a
// large one cost hardly more than one; each kept a copy of its own, and the sixteenth found no
// room.
TEST(MoviePlay, SpritesOfOneMovieShareItsFile) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  constexpr int kSprites = 16;
  TestGame game({.newer_dialect = true});
  Bytes movie =
      gamekit::encode_movie(3, [](u32) { return gamekit::flat_image(16, 16, 0xFFFFFFFF); });
  movie.resize(96 << 20);  // what follows the stream is passed over
  game.folder.write("lamp.mpg", movie);
  for (int i = 0; i < kSprites; ++i) game.script.call("sp_set_ex", {0, 0, 60 * i, i + 1, "lamp"});
  game.script.idle();
  game.write_script();
  // A frame reads two such files: they are all the bytes that a frame may touch.
  constexpr int kLastFrame = kSprites + 8;
  const ProgramRun run =
      run_tova(fmt::format("'{}' --headless --frames {} {}", game.folder.root().string(),
                           kLastFrame, game.dump(kLastFrame)),
               "ulimit -v 1000000; QEL_LOG=warn");
  ASSERT_EQ(run.exit_code, 0) << run.log.substr(0, 2000);
  const RgbaImage frame = game.dumped(kLastFrame);
  for (int i = 0; i < kSprites; ++i) EXPECT_EQ(rgba_at(frame, 60 * i + 4, 4)[0], 255) << i;
}

// A movie reads its file as it plays, and what it holds, its decoder's pictures and its own, is
// held against the bound of movie data: large files cost no more than small ones, and the movies
// past the bound are refused with one warning while the others play. Each movie once held its
// whole file, so that the sixth of these found no room; and the pictures of many sprites of one
// movie went uncounted, 2.6 GB for sixteen.
TEST(MoviePlay, MoviesHoldTheirPicturesAndNotTheirFilesWithinTheBoundOfMovieData) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  constexpr int kWidth = 4095;
  constexpr int kHeight = 2800;
  for (const bool distinct_files : {true, false}) {
    const int sprites = distinct_files ? 8 : 16;
    TestGame game({.newer_dialect = true});
    for (int i = 0; i < (distinct_files ? sprites : 1); ++i) {
      const std::string name = fmt::format("m{}.mpg", i);
      game.folder.write(name, gamekit::encode_movie(2, [&](u32 k) {
                          return gamekit::flat_image(kWidth, kHeight,
                                                     k == 0 ? 0xFF000000 : 0xFFFFFFFF);
                        }));
      if (distinct_files) std::filesystem::resize_file(game.folder.root() / name, 256 << 20);
    }
    for (int i = 0; i < sprites; ++i) {
      const std::string name = fmt::format("m{}", distinct_files ? i : 0);
      game.script.call("sp_set_ex", {0, 0, 40 * i, i + 1, name});
      game.script.call("msp_play", {0, i + 1});
    }
    game.script.idle();
    game.write_script();
    const int last_frame = sprites + 30;
    const ProgramRun run = run_tova(
        fmt::format("'{}' --headless --frames {}", game.folder.root().string(), last_frame),
        "ulimit -v 2000000; QEL_LOG=warn timeout 300");
    ASSERT_EQ(run.exit_code, 0) << run.log.substr(0, 2000);
    EXPECT_EQ(count_of(run.log, "MiB that movie data may hold"), 1U) << run.log.substr(0, 3000);
    EXPECT_EQ(count_of(run.log, "not enough memory"), 0U) << run.log.substr(0, 3000);
    EXPECT_THAT(run.out, HasSubstr(fmt::format("After {} frames", last_frame)));
  }
}

// A movie of a picture whose two sounds are stamped seventeen minutes apart: each once made a
// silent soundtrack of 256 MiB, so that eleven took the machine's memory, each in a third of a
// second. Sound after the last picture is never heard, and is not kept.
TEST(MoviePlay, ATinyMovieMakesNoLongSilence) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  constexpr int kSprites = 12;
  Bytes silence = {0xFF, 0xFD, 0xA8, 0};  // layer II, 32 kHz
  silence.resize(864);
  TestGame game({.newer_dialect = true});
  for (int i = 0; i < kSprites; ++i) {
    game.folder.write(fmt::format("m{}.mpg", i),
                      joined({kPack, pes_packet(0xE0, joined({kSequence, kIPicture}), 0),
                              pes_packet(0xC0, silence, 0),
                              pes_packet(0xC0, silence, u64{17} * 60 * 90'000 + i)}));
    game.script.call("sp_set_ex", {0, 0, 20 * i, i + 1, fmt::format("m{}", i)});
  }
  game.script.idle();
  game.write_script();
  const ProgramRun run =
      run_tova(fmt::format("'{}' --headless --frames 20", game.folder.root().string()),
               "ulimit -v 1000000; QEL_LOG=warn timeout 120");
  ASSERT_EQ(run.exit_code, 0) << run.log.substr(0, 2000);
  EXPECT_THAT(run.log, Not(HasSubstr("not enough memory")));
  EXPECT_THAT(run.log, Not(HasSubstr("is refused")));
  EXPECT_THAT(run.log, Not(HasSubstr("could not be decoded")));
  EXPECT_THAT(run.out, HasSubstr("After 20 frames"));
}

// Real movies cut short, whose pictures stop before their end, and whose sound is lost whole: each
// is named with what is missing, at its end.
TEST(MoviePlay, AMovieCutShortIsNamedWithWhatItLacks) {
  MEDIA_OR_SKIP(wmv, "wmv3-numbers.wmv");
  MEDIA_OR_SKIP(mpeg, "waves-mpeg1.mpg");
  for (const auto& [file, name, told] :
       {std::tuple{&wmv, "op.wmv", "it holds 9 of the 131 packets that its header counts"},
        {&mpeg, "op.mpg", "it ends without the end code of its stream"}}) {
    SCOPED_TRACE(name);
    TestGame game;
    game.folder.write(name, Bytes(file->begin(), file->begin() + file->size() / 10));
    game.script.call("movie_play", {0, "op"});
    game.script.end();
    const ProgramRun run = game.play("--frames 600");
    const std::string path = (game.folder.root() / name).string();
    EXPECT_THAT(run.log,
                HasSubstr(fmt::format("the soundtrack of {} could not be decoded: ", path)));
    EXPECT_THAT(run.log,
                HasSubstr(fmt::format("{} ends early: the file is cut short: {}", path, told)));
  }
}

TEST(MoviePlay, ItsSoundReachesTheDevice) {
  MEDIA_OR_SKIP(file, "waves-mpeg1.mpg");
  TestGame game;
  game.folder.write("op.mpg", file);
  game.script.call("movie_play", {0, "op"});
  game.script.end();
  const ProgramRun run = game.play_aloud(game.recorder(), "--width 160");
  ASSERT_EQ(run.exit_code, 0) << run.log;
  EXPECT_NEAR(game.recorded_peak(), 0.5, 0.05);  // the tones' amplitude
}

TEST(MoviePlay, ShowsAWrittenPictureInItsColoursAndWithoutPadding) {
  const auto paint = [](u32 x, u32 y) {
    return 0xFF000000 | 4 * x << 16 | 5 * y << 8 | (x < 20 ? 40 : 200);
  };
  const RgbaImage picture = gamekit::paint_image(50, 37, paint);
  HoldBudget budget;
  const auto movie =
      MovieSprite::open("m", gamekit::encode_movie(1, [&](u32) { return picture; }), 0, budget)
          .value();
  ASSERT_EQ(movie->picture().pixels.size(), picture.pixels.size());
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    ASSERT_NEAR(movie->picture().pixels.data()[i], picture.pixels.data()[i], 24) << i;
  }
}

}  // namespace
}  // namespace tova::test
