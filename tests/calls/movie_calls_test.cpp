/*
 * Checks movies of both kinds: those that msp calls play in a sprite slot, and the one that
 * movie_play lays over the whole screen. Small movies are encoded on the spot with known colours,
 * so a pixel tells which picture is showing and an alpha how far a fade has come. Time passes only
 * by steps of 16 ms, from which the expected values follow. Plain script runs use TestGame, and
 * tests with buttons and input use InterfaceGame.
 */
#include "gamekit/movie_writer.h"
#include "interface_fixture.h"
#include "support/media.h"

namespace tova::test {
namespace {

// 400 ms, in which red grows by 20 a picture.
Bytes reddening_movie() {
  // Ten pictures of 40 ms. Red reaches 180 at most, so it never spills out of its byte.
  return gamekit::encode_movie(
      10, [](u32 k) { return gamekit::flat_image(24, 20, 0xFF004080 | 20 * k << 16); });
}

// Long enough to outlast a fade.
Bytes grey_movie() {
  // Fifty pictures of 40 ms last 2000 ms, twice the fade of 1000 ms.
  return gamekit::encode_movie(50, [](u32) { return gamekit::flat_image(16, 16, 0xFF828282); });
}

TEST(MovieCalls, ASlotsMovieLoopsUntilItIsWaitedFor) {
  TestGame game({.newer_dialect = true});
  game.folder.write("fire.mpg", reddening_movie());
  game.script.call("msp_set_loop_sp_ep", {0, 0, 1, 0, 0, 0, 3, "fire"});
  game.script.idle();
  game.step(34);  // 528 ms: the fourth picture of the second round
  // 528 ms less one round of 400 leaves 128, which falls in picture 3, and 3 x 20 = 60. The margin
  // allows for lossy encoding.
  EXPECT_NEAR(rgba_at(game.picture(), 2, 2)[0], 60, 3);
  EXPECT_EQ(game.value("msp_get_state", {3}), 1);

  game.call("msp_stop", {3});
  game.step(10);
  // Ten frames more would have moved a running movie on by four pictures. A stopped one keeps its
  // picture and stays in the store until msp_cls.
  EXPECT_NEAR(rgba_at(game.picture(), 2, 2)[0], 60, 3);
  EXPECT_EQ(game.value("msp_get_state", {3}), 2);
  EXPECT_EQ(game.value("msp_get_state", {4}), -1);

  game.call("msp_cls", {3});
  EXPECT_TRUE(game.runtime().movies.store.movies.empty());
}

TEST(MovieCalls, WaitEndsTheLoopAndHoldsTheScriptToTheEnd) {
  TestGame game;
  game.folder.write("fire.mpg", reddening_movie());
  game.script.call("sp_set_ex", {0, 0, 0, 3, "fire"});
  game.script.call("msp_play", {1, 3});
  // An answer, if the wait gave one, would be stored in var 2.
  game.script.call("msp_wait", {3}, 2);
  game.script.mov(gamekit::var(1), 7);
  game.script.idle();
  // 24 x 16 = 384 ms, just short of the movie's 400. The script must still be held, and the five
  // frames below take it past the end.
  game.step(25);
  EXPECT_EQ(game.var(1), 0);
  game.step(5);  // a frame wait takes a few frames to come round
  EXPECT_EQ(game.var(1), 7);
  EXPECT_TRUE(game.runtime().main.value_stack.empty());
  EXPECT_EQ(game.var(2), 0) << "the wait answers nothing";
}

TEST(MovieCalls, ARightClickFadesTheMovieOutAndNothingBeneathItReacts) {
  InterfaceGame game;
  game.folder.write("op.avi", grey_movie());
  game.add_button({1, 1}, {0, 0}, button_flag::kOnPush, true);
  game.ask("system_btn_set", {0, 7, 0});
  game.ask("movie_play", {"op", 0x10000});  // only the low half of the flags counts
  const auto& shown = game.runtime().movies.full_screen;
  const auto alpha = [&] { return game.world().sprites.sprites.at(shown.value().sprite).alpha(); };

  // None of this input may end the movie or reach the game. The pointer even enters the button and
  // leaves it, and that button has points for both.
  game.click(50, 5);
  game.press("Space");
  game.send(KeyEvent{"Alt", true});
  game.send(KeyEvent{"Enter", true});
  game.press("Escape");
  game.send(KeyEvent{"Alt", false});
  game.send(KeyEvent{"Enter", false});
  game.point_at(500, 5);

  game.mouse(true, MouseButtonEvent::kRight);
  game.step();
  EXPECT_EQ(alpha(), 255);
  game.step(32);
  // 32 frames are 512 ms of a fade of 1000, and 255 x 0.488 is 124. After 62 frames, or 992 ms,
  // the movie is still there; the next frame ends it.
  EXPECT_EQ(alpha(), 124);
  game.step(30);
  EXPECT_TRUE(shown);
  // Steps the last frame of the fade, and returns whatever was queued since the start, so it
  // covers all the input above. It has to come before the check that the movie is gone.
  EXPECT_THAT(game.queued_in(1), testing::IsEmpty());
  EXPECT_FALSE(shown);
  EXPECT_TRUE(game.runtime().movies.store.movies.empty());
}

TEST(MovieCalls, OnlyASceneSkipPassesOverAMovieAndNewerGamesMayNameItsExtension) {
  InterfaceGame game({.newer_dialect = true});
  game.folder.write("op.mpg", grey_movie());
  const MoviePlayback& movies = game.runtime().movies;
  game.runtime().skip.skip_gate = 1;
  game.runtime().skip.scene_skip = true;
  game.ask("movie_play", {"op.wmv", 0});
  EXPECT_FALSE(movies.full_screen);

  // Replaces the whole skip state, which also clears scene_skip. Skipping text alone must let the
  // movie play.
  game.runtime().skip = {.text_skip_enabled = true, .skip_gate = 1};
  for (int i = 0; i < 2; ++i) game.ask("movie_play", {"op.wmv", 0});
  EXPECT_TRUE(movies.full_screen);
  EXPECT_EQ(movies.store.movies.size(), 1U);  // the second has replaced the first
  EXPECT_EQ(game.world().sprites.sprites.size(), 1U);
}

TEST(MovieCalls, VolumeTypesAndMuting) {
  TestGame game({.newer_dialect = true});
  AudioBackend& audio = game.world().audio;
  game.call("movie_mute", {1});
  EXPECT_EQ(audio.group_volume(sound_group::kMovie), 0);
  game.call("movie_mute", {0});
  EXPECT_EQ(audio.group_volume(sound_group::kMovie), 10000);

  game.call("movie_set_volume", {20});
  EXPECT_EQ(game.value("movie_get_volume"), 20);
  audio.set_primary_volume(5000);
  ASSERT_TRUE(audio.set_group_volume(sound_group::kBgm, 6000));
  // Volumes are out of 10000, and the movie's 20 stands for 2000. Type 0 is primary times BGM,
  // 5000 x 6000 / 10000 = 3000. Type 1 is primary times movie, type 2 all three, and type 3 the
  // movie's alone.
  const i32 expected[] = {3000, 1000, 600, 2000};
  for (u32 type = 0; type < 4; ++type) EXPECT_EQ(movie_group_volume(audio, type), expected[type]);
}

TEST(MovieCalls, TheSoundStartsWithTheMovieAndFadesWithIt) {
  MEDIA_OR_SKIP(file, "waves-mpeg1.mpg");
  TestGame game;
  game.folder.write("op.mpg", file);
  game.script.call("movie_play", {1, "op"});
  game.script.idle();
  AudioBackend& audio = game.world().audio;
  if (!audio.enabled()) audio.open_output(std::make_unique<VirtualOutput>());
  // With primary and BGM volume at full, the peaks below show the sound's own level and then the
  // fade.
  audio.set_primary_volume(10000);
  ASSERT_TRUE(audio.set_group_volume(sound_group::kBgm, 10000));
  const auto peak_after = [&](int frames) {
    game.step(frames);
    float peak = 0;
    for (const StereoFrame frame : static_cast<VirtualOutput*>(audio.output())->last_block())
      peak = std::max(peak, frame.left);
    return peak;
  };
  EXPECT_NEAR(peak_after(10), 0.5, 0.03);
  game.click(5, 5);
  // Thirty frames are 480 ms, about half of the fade, so about half of the peak is left. After 65
  // frames, or 1040 ms, it is over.
  EXPECT_NEAR(peak_after(30), 0.25, 0.03);
  EXPECT_EQ(peak_after(35), 0);
}

}  // namespace
}  // namespace tova::test
