// The sprite, transition, link and effect calls. Arguments stand in push order: the slot is last.
#include <random>

#include "calls/stage_fixture.h"
#include "gamekit/movie_writer.h"

namespace tova::test {
namespace {

using gamekit::Argument;
using gamekit::Callee;

using SpriteCalls = StageFixture;

// GoogleTest builds a fixture without arguments, so the script option needs a fixture type of its
// own.
struct NewerSpriteCalls : StageFixture {
  NewerSpriteCalls() : StageFixture({.newer_dialect = true}) {}
};

// Red is 40 by 20. The centre falls on 64 times the column, so column 10 gives 640 - 20 = 620.
// Columns -1 and 21 put the picture just past the left and right edges, at -40 and 1280. Code 1
// centres it on y 720 (710), code 2 stands it there (700), and code -1 puts it just above the top
// (-20).
TEST_F(SpriteCalls, TheGridCentresOnColumnsAndKnowsFourHeights) {
  const struct {
    int column, code;
    Place expected;
  } cases[] = {{10, 0, {620, 0}},    {0, 1, {-20, 710}},   {20, 2, {1260, 700}},
               {5, 102, {300, 100}}, {-1, -1, {-40, -20}}, {21, 0, {1280, 0}}};
  for (const auto& row : cases) {
    EXPECT_EQ(value("sp_set", {row.code, row.column, 1, "red"}), 1);
    EXPECT_EQ(place(1), row.expected) << row.column << ", " << row.code;
  }
  // The rows share slot 1, so each new picture has to replace the one before it.
  EXPECT_EQ(sprite_count(), 1);
}

// A failed load must change nothing: slot 2 gets no sprite, and slot 1 keeps red although a
// transition was asked of it. The broken file has a PNG signature with no image behind it, so it
// fails in decoding and not in the search for the file.
TEST_F(SpriteCalls, AMissingOrBrokenPictureAnswersZero) {
  folder.write("broken.vrx", "\x89PNG\r\n\x1A\n and no more");
  put(1, "red");
  for (const char* name : {"absent", "broken"}) {
    EXPECT_EQ(value("sp_set_ex", {0, 0, 0, 2, name}), 0);
    EXPECT_EQ(value("sp_set_transition", {100, 1, 1, name}), 0);
  }
  EXPECT_EQ(sprite_count(), 1);
  EXPECT_EQ(next_pixel(100, 50), kRed);
}

TEST_F(SpriteCalls, HigherSlotsLieAboveUntilThePriorityCursorMoves) {
  // Slot 2 is filled first, so blue on top shows that the slot number decides and not the order of
  // creation.
  put(2, "blue");
  put(1, "red");
  EXPECT_EQ(next_pixel(100, 50), kBlue);
  call("sp_hide", {2});
  EXPECT_EQ(next_pixel(100, 50), kRed);
  // With the cursor at 1, the new sprite in slot 3 goes below red instead of above it.
  call("set_priority", {1});
  put(3, "blue");
  EXPECT_EQ(next_pixel(100, 50), kRed);
  call("sp_cls_ex", {2, 1});
  // Slot 2 is still hidden, so this blue can come only from slot 3.
  EXPECT_EQ(next_pixel(100, 50), kBlue);
}

TEST_F(SpriteCalls, GettersAnswerWhatWasSetAndKnowAnEmptySlot) {
  put(1, "red");
  // Two values come back changed: alpha 300 is capped at 255, and the colour 0x12345678 keeps its
  // low 24 bits, 0x345678.
  call("sp_set_alpha", {300, 1});
  call("sp_set_color_0x", {0x12345678, 1});
  call("sp_set_scale", {250, 1});
  call("sp_set_rotate", {30, 20, 10, 1});
  const struct {
    u16 index;
    int set, empty;
  } getters[] = {{21, 0x345678, -1}, {26, 255, -1},  {29, 40, 0},
                 {30, 20, 0},        {36, 250, 100}, {48, 1, 0}};
  for (const auto& getter : getters) {
    EXPECT_EQ(value({3, getter.index}, {1}), getter.set) << getter.index;
    EXPECT_EQ(value({3, getter.index}, {2}), getter.empty) << getter.index;
  }
  // Component 2 is z. The rotation was pushed as z, y, x, so z is the 30 that came first.
  EXPECT_EQ(value({3, 27}, {2, 1}), 30);
  // A getter that took too few arguments would leave some behind here.
  EXPECT_TRUE(runtime().main.value_stack.empty());

  // The scale that the script gave outlives the sprite, as long as the slot names it.
  remove_sprite(world().sprites, sprite(1).handle);
  EXPECT_EQ(value({3, 36}, {1}), 250);
}

TEST_F(SpriteCalls, AMovedSpriteStaysWhenItIsScaledOrNudged) {
  put(1, "red");
  call("sp_set_pos", {0, 200, 300, 1});
  call("sp_set_scale", {200, 1});
  EXPECT_EQ(place(1), (Place{300, 200}));
  // The move is relative and in the order z, y, x: 300 + 10 and 200 - 20.
  call("sp_set_pos_move", {0, -20, 10, 1});
  EXPECT_EQ(place(1), (Place{310, 180}));
  // At double size the 40 by 20 picture covers 80 by 40 about its centre (330, 190), so its top
  // left pixel is (290, 170), while the stored place stays (310, 180).
  EXPECT_EQ(next_pixel(290, 170), kRed);  // it grew about its centre
}

TEST_F(SpriteCalls, WildDestinationsGrowNoMemory) {
  put(1, "red");
  Vm& vm = runtime().vm;
  call({3, 8}, {kBankHandleBit | 3, 1});
  EXPECT_EQ(vm.string_bank.texts().at(3), "red");
  // The sizes are taken after the valid write to entry 3, since that one is allowed to grow the
  // bank.
  const size_t strings = vm.string_bank.texts().size();
  const size_t words = vm.memdat.size();
  call({3, 8}, {-1, 1});
  call({3, 8}, {0x1FFFFFFF, 1});
  call({3, 28}, {-1, -1, 0x7FFFFFFF, 1});
  EXPECT_EQ(vm.string_bank.texts().size(), strings);
  EXPECT_EQ(vm.memdat.size(), words);
}

TEST_F(SpriteCalls, PaintsAndPatchesChangeOnlyTheirRectangle) {
  backdrop();
  put(1, "red");
  // The patches give a height and a width, then y and x within the sprite: 4 by 4 at x 10, which
  // is 110 on the stage.
  EXPECT_EQ(value({3, 31}, {0, 0, 0, "blue", 4, 4, 0, 10, 1}), 1);
  EXPECT_EQ(value({3, 56}, {0, 0, 0, "#00FF00", 4, 4, 0, 20, 1}), 1);
  // The paint takes edges instead of a size: bottom 4, right 34, top 0, left 30. This too covers 4
  // by 4 pixels.
  call("sp_paint", {4, 34, 0, 30, "#FF000000", 1});
  step();
  const RgbaImage frame = picture();
  const std::pair<u32, Rgba> patches[] = {
      {110, kBlue}, {120, {0, 255, 0, 255}}, {130, {0, 0, 0, 255}}};
  for (const auto& [x, color] : patches) {
    // (x + 3, 53) is the last pixel inside the patch. Its neighbours to the right and below must
    // still be red, which catches a rectangle that is one too large.
    EXPECT_EQ(rgba_at(frame, x + 3, 53), color) << x;
    EXPECT_EQ(rgba_at(frame, x + 4, 53), kRed) << x;
    EXPECT_EQ(rgba_at(frame, x + 3, 54), kRed) << x;
  }
  // The backdrop and red remain; the picture used as a patch leaves no sprite.
  EXPECT_EQ(sprite_count(), 2);
}

TEST_F(SpriteCalls, OnlyPaintingAWholeSpriteWipesWhatTheSaveScreenDrewOnIt) {
  put(1, "red");
  SaveScreen::Sprites& thumbnails = runtime().save.screen.thumbnail_sprites;
  const RgbaImage thumbnail = gamekit::flat_image(4, 4, 0xFF0000FF);
  thumbnails[{1, 0, 0}] =
      create_rgba_sprite_with_placement(world().sprites, thumbnail, {}, 0, "thumbnail").value();

  call("sp_paint", {4, 4, 0, 0, "#FF000000", 1});
  EXPECT_EQ(thumbnails.size(), 1) << "a rectangle";
  call("sp_paint", {0, 0, 0, 0, "#FF000000", -1});
  EXPECT_EQ(thumbnails.size(), 1) << "a slot without a sprite";
  // Four zeros mean the whole sprite. The thumbnail's own sprite must go along with its entry,
  // which leaves red alone in the count below.
  call("sp_paint", {0, 0, 0, 0, "#FF000000", 1});
  EXPECT_TRUE(thumbnails.empty());
  EXPECT_EQ(sprite_count(), 1);
}

TEST_F(SpriteCalls, ANamedAnimationWaitsForTheSlotsSprite) {
  // Moves by (80, 0, 0) in 160 ms.
  folder.write("slide.ani", Bytes{0xFC, 0x13, 0xFD, 0,   80, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0,    0,    0,    160, 0,  0, 0, 0, 0, 0, 0, 0, 0});
  put(1, "slide.ani");
  put(1, "red");
  // 5 x 16 = 80 ms is half of the 160 ms, so x has gone 40 of its 80. The next ten steps run past
  // the end, where it must stop at 180.
  step(5);
  EXPECT_EQ(place(1), (Place{140, 50}));
  step(10);
  EXPECT_EQ(place(1), (Place{180, 50}));
}

TEST_F(SpriteCalls, WhateverDropsASpriteDropsItsMovieAndItsAnimation) {
  folder.write("fire.mpg", gamekit::encode_movie(
                               50, [](u32) { return gamekit::flat_image(32, 16, 0xFF804020); }));
  const std::pair<Callee, std::vector<Argument>> droppers[] = {
      {"sp_set", {0, 0, 1, "#"}},
      {"sp_set_transition", {100, 1, 1, "#"}},
      {"sp_set_transition", {100, 1, 1, "red"}},
      {"face_set", {0, 0, 1, "red"}},
      {"face_cls", {1}},
      {"sp_create", {1}},
      {"sp_cls", {-1}}};
  for (const auto& [callee, arguments] : droppers) {
    SCOPED_TRACE(callee.id.index);
    put(1, "fire");
    // Half the movie's width of 32 makes two cells, so that there is something to animate.
    sprite(1).cell_size.width = 16;
    call("spsetanime", {0, "none", 1});
    // The handle is copied before the drop, because the slot may no longer name the task
    // afterwards.
    const TaskHandle task = stage().slots.find(1)->animation.value();
    ASSERT_EQ(runtime().movies.store.movies.size(), 1);
    call(callee, arguments);
    // One frame is 16 ms, far from the end of the 100 ms transitions, so the movie must go when
    // the change starts and not when it finishes.
    step();
    EXPECT_TRUE(runtime().movies.store.movies.empty());
    EXPECT_FALSE(world().tasks.is_live(task));
  }
}

TEST_F(SpriteCalls, ATextTakesOverTheSlotsSpriteAndEndsItsMovie) {
  folder.write("fire.mpg", gamekit::encode_movie(
                               50, [](u32) { return gamekit::flat_image(32, 16, 0xFF804020); }));
  put(1, "fire");
  const SpriteHandle handle = sprite(1).handle;
  // Slot 129 and an empty text are both refused.
  EXPECT_EQ(value("sptext", {0, 20, 10, "Day 1", 129}), 0);
  EXPECT_EQ(value("sptext", {0, 20, 10, "", 1}), 0);
  for (const int slot : {1, 2}) {
    EXPECT_EQ(value("sptext", {3, 20, 10, "Day 1", slot}), 1);
    EXPECT_EQ(sprite(slot).source_name, "text:Day 1");
    EXPECT_EQ(place(slot), (Place{10, 20}));
    // The first argument is added to the slot's base priority: slot 1 gives 1 - 4999 + 3 = -4995.
    EXPECT_EQ(draw_priority(sprite(slot)), slot - 4999 + 3);
  }
  // Slot 1 keeps its handle, so the text went into the existing sprite; slot 2 was empty and got a
  // new one.
  EXPECT_EQ(sprite(1).handle, handle);
  EXPECT_TRUE(runtime().movies.store.movies.empty());
}

TEST_F(SpriteCalls, AMaskScalesTheAlphaByItsBlueWhereTheyOverlap) {
  folder.write_png("veil.tga",
                   gamekit::paint_image(4, 4, [](u32 x, u32) { return 0xFFFFFF00 | x * 85; }));
  put(1, "red");
  EXPECT_EQ(value("sp_set_mask", {9, 0, 1, "veil", 9, 9, 0, 10, 1}), 0) << "no such lane";
  // Red is 40 wide, so x 40 is the first column beyond it.
  EXPECT_EQ(value("sp_set_mask", {0, 0, 1, "veil", 9, 9, 0, 40, 1}), 0) << "beside the sprite";
  EXPECT_EQ(value("sp_set_mask", {0, 0, 1, "veil", 9, 9, 0, 10, 1}), 1);
  const RgbaImage& masked = *find_sprite_surface(world().sprites, sprite(1).handle);
  // The mask is read from its column 1, so x 10 to 12 meet the blues 85, 170 and 255, and the 9 by
  // 9 size is cut to the three columns left. 255 * 85 / 256 gives 84 rounded down, and a full 255
  // gives 254. Columns 9 and 13 lie outside and keep 255.
  const int alphas[] = {255, 84, 169, 254, 255};
  for (u32 i = 0; i < 5; ++i) EXPECT_EQ(rgba_at(masked, 9 + i, 3), (Rgba{255, 0, 0, alphas[i]}));
  EXPECT_EQ(sprite_count(), 1);
}

TEST_F(SpriteCalls, TheBackBufferIsOneLastingCopyBehindEverything) {
  put(1, "blue");
  put(2, "red");
  EXPECT_EQ(value("get_backbuffer", {129}), 0);
  for (const int slot : {1, 2, 3}) EXPECT_EQ(value("get_backbuffer", {slot}), 1);
  // No frame passes between the copy and this paint, so the red found below shows that the copy
  // was taken during the calls.
  call("sp_paint", {0, 0, 0, 0, "#FF000000", 2});
  call("sp_cls", {2});
  EXPECT_EQ(sprite_count(), 2);
  // Red lay over blue here when the copy was made, so blue now shows that the copy is behind slot
  // 1.
  EXPECT_EQ(next_pixel(100, 50), kBlue);
  EXPECT_EQ(next_pixel(139, 69), kRed);
}

TEST_F(SpriteCalls, TheImageIndexRenamesAndStylesAPicture) {
  world().assets.graphics = {{.name = "HERO",
                              .image_file = {"red"},
                              .flags = 1 << 19,
                              .priority_steps = 2,
                              .dx = 7,
                              .dy = -5,
                              .scale_percent = 150,
                              .tint = 0x808080}};
  // The lower-case name finds the entry HERO. Its offsets move (100, 50) to (107, 45), 150 percent
  // becomes 1.5, and the tint gains a full alpha.
  put(1, "hero");
  EXPECT_EQ(sprite(1).source_name, "red");
  EXPECT_EQ(static_cast<const SpritePose&>(sprite(1)),
            (SpritePose{{107, 45, 0}, {}, 1.5f, std::nullopt, 0xFF808080}));
  EXPECT_EQ(sprite(1).priority_base, 1 - 4999 - 2 * 134);
}

TEST_F(SpriteCalls, AFaceStandsOnItsAnchorAndKeepsItsLayerWhileItChanges) {
  folder.write_png("tall.vrx", gamekit::flat_image(60, 90, 0xFFFF0000));
  folder.write_png("other.vrx", gamekit::flat_image(60, 90, 0xFF0000FF));
  backdrop();
  // The anchor (200, 400) is the middle of the face's bottom edge. At two thirds, 60 by 90 becomes
  // 40 by 60 and covers x 180 to 219 and y 340 to 399; the pixels below test both sides of that
  // border.
  call("face_init", {0, 400, 200, 5, 0});
  EXPECT_EQ(value("face_set", {0, 0, 0, "tall"}), 1);
  EXPECT_EQ(next_pixel(181, 341), kRed);  // drawn at two thirds of its size
  EXPECT_EQ(next_pixel(218, 398), kRed);
  EXPECT_EQ(next_pixel(221, 398), kWhite);
  EXPECT_EQ(next_pixel(218, 401), kWhite);
  EXPECT_EQ(value("sp_set_transition", {160, 1, 5, "other"}), 1);
  // next_pixel steps once more itself, so the colour is read after 5 x 16 = 80 ms, halfway through
  // the fade.
  step(4);
  EXPECT_EQ(next_pixel(200, 370), (Rgba{128, 0, 127, 255}));
}

TEST_F(SpriteCalls, ATransitionKeepsTheCentreAndLeavesOneSprite) {
  for (const int id : {0, 1, 7}) {
    SCOPED_TRACE(id);
    put(1, "red");
    EXPECT_EQ(value("sp_set_transition", {160, id, 1, "blue"}), 1);
    // Red's centre is (120, 60), and half of blue's 20 by 10 taken off gives (110, 55).
    EXPECT_EQ(place(1), (Place{110, 55}));
    // After 144 ms both pictures still exist. The step inside next_pixel reaches 160 ms, so the
    // second count must come after it.
    step(9);
    EXPECT_EQ(sprite_count(), 2);
    EXPECT_EQ(next_pixel(110, 55), kBlue);
    EXPECT_EQ(sprite_count(), 1);
  }
}

TEST_F(SpriteCalls, AnInterruptedTransitionLeavesNoOldPictureBehind) {
  const std::pair<Callee, std::vector<Argument>> interruptions[] = {
      {"sp_set_transition", {160, 1, 1, "red"}},
      {"sp_set_transition", {160, 1, 1, "#"}},
      {"sp_set", {0, 0, 1, "red"}},
      {"sp_set", {0, 0, 1, "#"}},
      {"sp_transition", {160, 1, 1}},
      {"face_cls", {1}},
      {"sp_cls", {1}}};
  for (const auto& [callee, arguments] : interruptions) {
    SCOPED_TRACE(fmt::format("{} with {} arguments", callee.id, arguments.size()));
    restart();
    put(1, "red");
    call("sp_set_transition", {160, 1, 1, "blue"});
    step(3);
    call(callee, arguments);
    // 192 ms outlast even a 160 ms transition that the interruption itself began.
    step(12);
    const bool filled = stage().slot_sprite(1).has_value();
    EXPECT_EQ(sprite_count(), filled ? 1 : 0);
    EXPECT_TRUE(!filled || sprite(1).transition == 0);
  }
}

TEST_F(SpriteCalls, AChildFollowsItsParentUntilThatIsCleared) {
  put(1, "red");
  put(2, "blue", 0, 0);
  call({3, 49}, {0, 5, 4, 2, 1});
  EXPECT_EQ(place(2), (Place{104, 55}));
  // The parent's centre moves to (320, 210) and the child's to (308, 210). Half its unscaled 20 by
  // 10 taken off gives (298, 205).
  call("sp_set_pos", {0, 200, 300, 1});
  call("sp_set_alpha", {100, 1});
  call("sp_set_scale", {200, 1});
  step();
  EXPECT_EQ(place(2), (Place{298, 205}));  // its centre is now 12 left of the parent's, not 6
  EXPECT_EQ(sprite(2).alpha(), 100);
  EXPECT_EQ(sprite(2).scale, 2);

  call("sp_cls", {1});
  // The new sprite has the old parent's slot but not its child, so blue must stay where it was.
  put(1, "red");
  step();
  EXPECT_EQ(place(2), (Place{298, 205}));
}

TEST_F(NewerSpriteCalls, ATargetRenderDrawsHiddenSourcesIntoTheParent) {
  put(1, "#00FF00", 0, 0);
  put(2, "red");
  call("sp_hide", {2});
  EXPECT_EQ(value("sp_target_render_add", {8, 2, 1}), 0);
  EXPECT_EQ(value("sp_target_render_add", {0, 2, 1}), 1);
  EXPECT_EQ(value("sp_target_render_run", {1, 1}), 1);
  // The source is cleared before a frame is drawn, so the red must already be in the parent's own
  // pixels.
  call("sp_cls", {2});
  EXPECT_EQ(next_pixel(100, 50), kRed);
}

TEST_F(SpriteCalls, RunFadesFromTheLastFrameUnlessItIsHeldBackOrSkipped) {
  const Callee run{call_group::kRun, 0};
  put(1, "red");
  // This frame, with red on it, is the picture that the fade starts from.
  step();
  put(1, "blue");
  EXPECT_EQ(call(run, {0, 160, 1}), ExtcallOutcome(Wait{1, WaitRequest::Time(160)}));
  step(4);
  EXPECT_EQ(next_pixel(100, 50), (Rgba{127, 0, 128, 255}));
  step(4);
  EXPECT_EQ(next_pixel(100, 50), kBlue);

  // With the skip armed, the call answers 1 at once instead of asking for a wait.
  runtime().vm.history_skip_armed = true;
  EXPECT_EQ(value(run, {0, 160, 1}), 1);
  runtime().vm.history_skip_armed = false;
  // While runs are held back they answer 1 and start no effect. Releasing them starts the last one
  // given, kind 3.
  call("run_stack", {1});
  EXPECT_EQ(value(run, {0, 160, 2}), 1);
  EXPECT_EQ(value(run, {0, 160, 3}), 1);
  EXPECT_FALSE(stage().effect_slot);
  call("run_stack", {0});
  EXPECT_EQ(stage().effect_slot.value().kind, 3);
}

TEST_F(SpriteCalls, ARuleWipeStartsAtTheBrightSideOfItsMaskAndIsACutWithoutOne) {
  const Callee run{call_group::kRun, 0};
  // Brightness is read from blue alone: the left side has 0xF0 there, and the yellow right side
  // 0x10. Kind 13 uses this mask, while kind 14 finds none and cuts to blue on both sides.
  folder.write_png("Mask/Mask03.bmp", gamekit::paint_image(1280, 60, [](u32 x, u32) {
                     return x < 110 ? 0xFF0000F0 : 0xFFFFFF10;
                   }));
  for (const auto& [kind, dark_side] : {std::pair{13, kRed}, {14, kBlue}}) {
    put(1, "red");
    // 160 ms let the run of the previous round end, so that the next one starts from red.
    step(10);
    put(1, "blue");
    call(run, {0, 160, kind});
    step(4);
    // This reads the frame at 80 ms and has to come first; the line below looks at the same frame
    // without stepping on.
    EXPECT_EQ(next_pixel(109, 50), kBlue) << kind;
    EXPECT_EQ(rgba_at(picture(), 110, 50), dark_side) << kind;
  }
}

TEST_F(SpriteCalls, TheScreenWaveReachesUpToASlotAndStartsAgainOnceItHasStopped) {
  const auto start = [&](int slot) { call({call_group::kEffect, 5}, {160, 0, 50, slot}); };
  const auto layer = [&] { return engine().frame().scene.raster_layer; };
  start(7);
  step(5);
  start(8);
  step(6);
  // The second start, at 80 ms, is ignored. Had it begun the wave anew, the amplitude would not
  // have reached its full 0.5 after 176 ms.
  EXPECT_EQ(layer().value().max_priority, 7 - 4999);
  EXPECT_FLOAT_EQ(layer().value().wave.amp_x, 0.5f);
  call("effect_stop_skip", {32, 0x10});
  // Two frames are the 32 ms that the stop was given to fade out.
  step(2);
  EXPECT_FALSE(layer());
  start(8);
  step();
  EXPECT_EQ(layer().value().max_priority, 8 - 4999);
}

TEST_F(SpriteCalls, EffectStopEndsOnlyTheEffectsThatItNames) {
  backdrop();
  call({call_group::kEffect, 1}, {0, 1000, 8, 8});
  call({call_group::kEffect, 2}, {160, 0, 0, 255});
  step(4);
  // Halfway through its 160 ms, the black has taken half of the white. The backdrop is flat, so
  // the shake cannot disturb the reading.
  EXPECT_NEAR(next_pixel(600, 300)[1], 127, 1);
  call("effect_stop_skip", {0, 0x08});
  EXPECT_EQ(next_pixel(600, 300), kWhite);
  EXPECT_TRUE(stage().shake.active);
}

TEST_F(SpriteCalls, TheScriptCanWaitForAWaveToDieDown) {
  script.call("sp_set_ex", {0, 50, 100, 1, "red"});
  script.call("fx_raster_start", {32, 500, 500, 1});
  script.call("wait", {0, 64});
  script.call("fx_raster_stop", {160, 1});
  script.call("fx_effect_wait", {1});
  script.mov(gamekit::var(1), 7);
  script.idle();
  // 64 ms of waiting and 160 ms of dying down make 224 ms, or 14 frames. The variable is still 0
  // then, so the script is held for the whole of the wave.
  step(14);
  EXPECT_EQ(var(1), 0);
  step(10);
  EXPECT_EQ(var(1), 7);
}

// Mostly for the sanitizers.
TEST_F(NewerSpriteCalls, NoOrderOfCallsWithWildNumbersCrashesOrLeaksASprite) {
  // Slots 1 and 2 are repeated so that about half of the numbers hit a slot that this test fills.
  constexpr i32 kNumbers[] = {0, 1, 1, 1, 1, 2, 2, 2, -1, 3, 100, 0xFFFF, INT32_MAX, INT32_MIN};
  constexpr u16 kGroups[] = {call_group::kSprite, call_group::kSprite, call_group::kAction};
  constexpr u16 kGetBackbuffer = 54;  // its sprite belongs to no slot
  constexpr u16 kSyncWait = 4;        // it needs a running script
  // The fixed seed gives the same calls on each run, so a failure can be repeated.
  std::mt19937 random(1);
  const auto pick = [&](const auto& from) { return from[random() % std::size(from)]; };
  for (int round = 0; round < 60; ++round) {
    put(1, "red");
    put(2, "blue");
    for (int i = 0; i < 150; ++i) {
      const u16 group = pick(kGroups);
      const auto index = static_cast<u16>(random() % (group == call_group::kSprite ? 58 : 31));
      if (index == (group == call_group::kSprite ? kGetBackbuffer : kSyncWait)) continue;
      // Leftovers of the last call must not serve as arguments of this one.
      runtime().main.value_stack.clear();
      std::vector<Argument> arguments;
      while (arguments.size() < 8) arguments.emplace_back(pick(kNumbers));
      arguments.push_back(random() % 3 == 0 ? Argument("blue") : Argument(pick(kNumbers)));
      call({group, index}, arguments);
      // Stepping on each tenth call lets effects advance, yet leaves several calls to meet within
      // one frame.
      if (i % 10 == 0) step();
    }
    call("sp_cls", {-1});
    // All slots have just been cleared, so a sprite that remains has lost its owner. The surfaces
    // are checked as well, since pixels could outlive their sprite.
    ASSERT_EQ(sprite_count(), 0) << "round " << round;
    ASSERT_TRUE(world().sprites.pictures.surfaces().empty());
  }
}

}  // namespace
}  // namespace tova::test
