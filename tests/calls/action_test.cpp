// The action calls. A section's arguments, in push order, end with its target and its line.
#include "calls/stage_fixture.h"
#include "support/sound_files.h"

namespace tova::test {
namespace {

using Actions = StageFixture;

// A section starts in the frame after its bank, so six frames are half of its 160 ms.
TEST_F(Actions, EachCurveHasItsOwnMiddleAndTheSameEnd) {
  // The second number is x halfway through a move from 100 to 200: the straight curve has gone 50
  // pixels by then, the accelerating one 16 and the decelerating one 76.
  const std::pair<const char*, float> curves[] = {{"action_position", 150},
                                                  {"action_position_accelerate", 116},
                                                  {"action_position_decelerate", 176},
                                                  {"action_position_sine", 171}};
  for (const auto& [name, middle] : curves) {
    put(1, "red");
    call(name, {160, 0, 0, 100, 1, 0});
    call("action_run", {160, 0});
    step(6);
    EXPECT_EQ(place(1), (Place{middle, 50})) << name;
    step(4);
    EXPECT_EQ(sprite(1).pos.x, 200) << name;
    // When the bank ends, the offset has become part of the position and the delta is empty again.
    EXPECT_EQ(sprite(1).delta, ActionDelta{}) << name;
  }
}

TEST_F(Actions, LinesRunSideBySideAndTheirSectionsInTurn) {
  put(1, "red");
  call("action_line_wait", {160, 0});
  call("action_move_to", {160, 0, 10, 1, 0});
  call("action_alpha_delta", {160, -200, 1, 1});
  call("action_scale", {160, 50, 1, 2});
  call("action_rotate", {160, 128, 0, 0, 1, 3});
  call("action_shake", {320, 9, 0, 1, 4});
  call("action_run", {320, 0});
  step(10);
  EXPECT_EQ(place(1)[0], 100);
  EXPECT_EQ(value({3, 26}, {1}), 55);
  step(5);
  // Halfway from 100 to 620.
  EXPECT_EQ(place(1)[0], 360);
  step(5);
  // The cast compares the pose alone, without the sprite's other fields. A scale argument of 50
  // adds half to 1, alpha 55 is 0x37, and the shake has left nothing behind.
  EXPECT_EQ(static_cast<const SpritePose&>(sprite(1)),
            (SpritePose{{620, 50, 0}, {0, 0, 128}, 1.5f, std::nullopt, 0x37FFFFFF}));
}

// At an eighth of the period the swing is 40 * sin(45°), about 28 pixels, or 14 where half is
// lost. Axis 4 does not move the sprite in the picture.
TEST_F(Actions, APeriodicShakeSwingsAlongItsAxisAndLeavesNoTrace) {
  // An eighth of the period is half of the section, by when axes 2 and 3 have lost half.
  const Place swung[] = {{100, 78}, {128, 50}, {100, 64}, {114, 50}, {100, 50}};
  put(1, "red");
  for (int axis = 0; axis < 5; ++axis) {
    call("action_shake_periodic", {160, 640, 40, axis, 1, 0});
    call("action_run", {160, 0});
    step(6);
    EXPECT_EQ(place(1), swung[axis]) << axis;
    step(4);
    EXPECT_EQ(place(1), (Place{100, 50})) << axis;
  }
}

TEST_F(Actions, ACropComesInItsTurnAndHoldsItsLineUntilTheBankEnds) {
  put(1, "red");
  put(2, "red");
  sprite(1).cell_size = {10, 10};
  call("action_line_wait", {32, 0});
  // Column 9 is beyond the sheet: 40 by 20 pixels in cells of 10 hold four columns, so the last
  // one is shown, from x 30, in row 1.
  call("action_rect_position", {16, 1, 9, 1, 0});
  call("action_position", {16, 0, 0, 10, 1, 0});
  // The numbers after the duration are height, width, top and left: 1 + 5 gives the right edge 6,
  // and 2 + 6 the bottom edge 8.
  call("action_rect", {16, 6, 5, 2, 1, 2, 1});
  call("action_run", {160, 0});
  step();
  EXPECT_EQ(sprite(1).src_rect, (PixelRect{0, 0, 40, 20}));
  EXPECT_EQ(sprite(2).src_rect, (PixelRect{1, 2, 6, 8}));
  step(8);
  EXPECT_EQ(sprite(1).src_rect, (PixelRect{30, 10, 40, 20}));
  // The crop is long over, but the move behind it waits for the end of the bank, one frame later.
  EXPECT_EQ(place(1), (Place{100, 50}));
  step();
  EXPECT_EQ(place(1), (Place{110, 50}));
}

TEST_F(Actions, NewerGamesCountInNativeUnitsAndGoOnPastASound) {
  config.audio_enabled = true;
  folder.write("knock.wav", flat_wave(500, 0.5));
  world().assets.script_calls_time = true;
  // The last sample of the newest block tells whether the sound can be heard: zero during the
  // line's wait, above zero once its section has come.
  const auto level = [&] {
    return static_cast<VirtualOutput*>(world().audio.output())->last_block().back().right;
  };
  call("se_load", {0, 4, "knock"});
  put(1, "red");
  call("set_active_action", {15});
  call("action_line_wait", {48, 63});
  call("action_sound", {16, 0, 0, 4, 63});
  call("action_position", {16, 0, 0, 30, 1, 63});
  call("action_position_sine", {16, 0, 30, 0, 1, 63});
  call("action_run", {1000, -1});
  step(2);
  EXPECT_EQ(level(), 0);
  step(5);
  EXPECT_GT(level(), 0);
  EXPECT_EQ(place(1), (Place{120, 80}));
}

// Three cycles of 10 pixels end at 130. The endless loop starts from there, and passing 160 takes
// more than three further cycles.
TEST_F(Actions, ALoopAddsEachCycleOnceAndACountOfZeroNeverRunsOut) {
  put(1, "red");
  call("action_position", {32, 0, 0, 10, 1, 0});
  call("action_loop_run", {3, 0});
  step(20);
  EXPECT_EQ(stage().actions.banks[0].mode, BankMode::Idle);
  EXPECT_EQ(place(1), (Place{130, 50}));

  call("action_position", {32, 0, 0, 10, 1, 0});
  call("action_loop_run", {0, 0});
  step(40);
  EXPECT_EQ(stage().actions.banks[0].mode, BankMode::LoopRun);
  EXPECT_GT(place(1)[0], 160);
}

// Blue is put later and would cover red at the same place. The red pixel is read well after the 32
// ms of the bank, so the new depth has stayed.
TEST_F(Actions, AChangeOfDepthOutlastsItsBank) {
  put(1, "red");
  put(2, "blue");
  call("action_position", {32, 5, 0, 0, 1, 0});
  call("action_run", {32, 0});
  step(5);
  EXPECT_EQ(next_pixel(100, 50), kRed);
}

TEST_F(Actions, ClearingAndSkippingLandAtTheFinalValues) {
  put(1, "red");
  const auto fill = [&] {
    call("action_position", {1000, 0, 0, 10, 1, 0});
    call("action_position", {1000, 0, 20, 0, 1, 0});
  };
  fill();
  call("action_run", {2000, 0});
  step(30);
  // After 30 frames the second section has not begun, yet the clear applies it too: 10 across from
  // the first and 20 down from the second.
  call("action_clear", {0});
  EXPECT_EQ(place(1), (Place{110, 70}));

  fill();
  runtime().skip.skip_key_word = skip_bit::kCtrlHeld;
  // With skipping on, the final values are there without a single step.
  EXPECT_EQ(value("action_sync_run", {2000, 0}), 1);
  EXPECT_EQ(place(1), (Place{120, 90}));
}

TEST_F(Actions, APushedBankGoesOnOnceItIsPopped) {
  put(1, "red");
  call("action_position", {160, 0, 0, 100, 1, 0});
  call("action_run", {160, 0});
  step();
  call("action_push");
  call("action_position", {1000, 0, 30, 0, 1, 0});
  call("action_run", {1000, 0});
  step(4);
  // The pop lands the newer bank at its full 30 down after a few frames of its 1000 ms. The older
  // one is at half of its way after six frames in all, so its time ran on while it was pushed.
  call("action_pop");
  step();
  EXPECT_EQ(place(1), (Place{150, 80}));
}

TEST_F(Actions, SyncWaitHoldsTheScriptAndAClickEndsAMarkedBank) {
  script.call("sp_set_ex", {0, 50, 100, 1, "red"});
  script.call("action_line_wait", {160, 0});
  script.call("action_run", {160, 0});
  script.call("action_sync_wait", {0});
  script.mov(gamekit::var(1), 7);
  script.call("action_position", {60000, 0, 0, 100, 1, 0});
  script.call("action_run", {60000, 0});
  // The mark is what lets the click finish this bank. Without it the sprite would creep on for
  // 60000 ms, less than a pixel in the frames stepped here.
  script.call("set_action_clear", {0});
  script.call("wait", {1, -1});
  script.idle();
  step(10);
  EXPECT_EQ(var(1), 0);
  step(10);
  EXPECT_EQ(var(1), 7);
  EXPECT_TRUE(runtime().main.value_stack.empty());
  EXPECT_EQ(place(1)[0], 100);
  click(5, 5);
  step(2);
  EXPECT_EQ(place(1)[0], 200);
}

TEST_F(Actions, ASectionThatASaveCutShortIsPassedOver) {
  put(1, "red");
  // The section goes straight into the line because a call would give it all its arguments. Its
  // 1000 ms are not waited for either: the move behind it is done after two frames.
  stage().actions.banks[0].lines[0].sections.push_back({ActionKind::RotateCurve, {1}, 1000});
  call("action_position", {16, 0, 0, 10, 1, 0});
  call("action_run", {1000, 0});
  step(2);
  EXPECT_EQ(place(1), (Place{110, 50}));
}

}  // namespace
}  // namespace tova::test
