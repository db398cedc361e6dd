/*
 * Plays a WMV movie from a short script and judges the run by its output, its log and one dumped
 * frame, first with the file intact, then with part of it overwritten.
 */
#include <gmock/gmock.h>

#include "harness/test_game.h"
#include "support/media.h"

namespace tova::test {
namespace {

using testing::ElementsAre;
using testing::Gt;
using testing::HasSubstr;
using testing::Lt;
using testing::Not;

// The script halts when the movie is over.
ProgramRun play_opening(TestGame& game, const Bytes& movie, const std::string& options = "") {
  game.folder.write("op.wmv", movie);
  game.script.call("movie_play", {0, "op"});
  game.script.end();
  // At 16 ms a frame, 2000 frames allow 32 seconds, so a 12.7-second movie ends well within the
  // limit.
  return game.play("--frames 2000 " + options);
}

TEST(WmvPlay, ARealMovieFillsTheScreenForItsLength) {
  MEDIA_OR_SKIP(movie, "wmv3-stereo.wmv");
  TestGame game;
  const ProgramRun run = play_opening(game, movie, game.dump(225));
  EXPECT_THAT(run.out, HasSubstr("After 794 frames the script has ended"));  // 12.7 seconds
  EXPECT_THAT(run.log, Not(HasSubstr("op.wmv failed")));
  // Dark hair on the left, dry grass on the right.
  const RgbaImage picture = game.dumped(225);
  EXPECT_THAT(rgba_at(picture, 200, 200), ElementsAre(Lt(40), Lt(40), Lt(40), 255));
  EXPECT_THAT(rgba_at(picture, 1100, 200), ElementsAre(Gt(160), Gt(130), Lt(110), 255));
}

TEST(WmvPlay, ADamagedMovieEndsWithAWarning) {
  MEDIA_OR_SKIP(movie, "wmv3-stereo.wmv");
  Bytes damaged = movie;
  // Overwrites bytes 60,000 to 60,999, so the movie must hold at least 61,000.
  std::fill_n(&damaged[60'000], 1000, 0xFF);
  TestGame game;
  const ProgramRun run = play_opening(game, damaged);
  // A failed movie must still let the script go on to its end; the frame is left open.
  EXPECT_THAT(run.out, HasSubstr("the script has ended"));
  EXPECT_THAT(run.log, HasSubstr("op.wmv failed: Invalid data"));
}

}  // namespace
}  // namespace tova::test
