/*
 * Drives the script's button and slider calls through an InterfaceGame and checks what they answer
 * and what they leave in buttons, sprites, temporary memory and the value stack. Calls take their
 * arguments in script order, mostly a group and an index first, and their outcomes can differ with
 * the dialect and the game variant. The pointer and animations take effect as frames are stepped,
 * so tests that depend on them step before they look.
 */
#include <random>

#include "interface_fixture.h"
#include "support/log_capture.h"

namespace tova::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Key;

// A name can fail in three ways: no such picture, a file that does not decode, and no such
// animation. Each time the call answers 0, and both the button and its picture are gone.
TEST(ButtonCalls, AFailedDefinitionStillRemovesTheOldButton) {
  InterfaceGame game;
  game.folder.write("broken", "not a picture");
  const LogCapture log("warn");
  for (const char* name : {"missing", "broken", "missing.ani"}) {
    game.add_button({1, 1}, {0, 0});
    // Giving no name is no failure: the answer is 1 and the sprite is still there.
    EXPECT_EQ(game.answer("btn_set", {1, 1, game.kNoName, 0, 0, 0, 0}), 1);
    EXPECT_EQ(game.world().sprites.sprites.size(), 1U);
    EXPECT_EQ(game.answer("btn_set", {1, 1, name, 0, 0, 0, 0}), 0);
    EXPECT_THAT(game.buttons().buttons, IsEmpty());
    EXPECT_THAT(game.world().sprites.pictures.surfaces(), IsEmpty());
  }
  EXPECT_TRUE(log.contains("btn_set group=1 index=1 name=missing open failed: "));
  EXPECT_TRUE(log.contains("asset=broken decode failed: "));
  EXPECT_TRUE(log.contains("name=missing.ani animation open failed: "));
}

TEST(ButtonCalls, PatternsReachAcrossGroupsAndOnlyUninitRemovesOne) {
  InterfaceGame game;
  for (const ButtonKey key : {ButtonKey{1, 1}, {1, 2}, {2, 1}, {99, 1000}}) {
    game.add_button(key, {});
  }
  const SpriteStore& sprites = game.world().sprites;
  EXPECT_TRUE(sprites.pictures.surfaces().begin()->second.pixels.shares_with(
      sprites.pictures.surfaces().rbegin()->second.pixels));
  // A negative group matches every group, so button 1 of group 2 changes and button 2 of group 1
  // does not. Only the low byte of 0x180 is kept, 0x80.
  game.ask("btn_set_alpha_0x", {-5, 1, 0x180});
  EXPECT_EQ(game.answer("btn_get_alpha_0x", {2, 1}), 0x80);
  EXPECT_EQ(game.answer("btn_get_alpha_0x", {1, 2}), 0xFF);
  game.ask("btn_set_state", {1, -1, 0, 4});
  EXPECT_EQ(game.row({1, 2}), 4);
  EXPECT_EQ(game.row({2, 1}), 0);

  game.ask("btn_init", {1, 0, 0});
  game.ask("btn_set_hit", {2, 1});
  // The release takes button 1 from groups 1 and 2, and the hit target of {2, 1} with it, but the
  // record that btn_init made for group 1 stays until btn_uninit.
  game.ask("btn_release", {-1, 1});
  EXPECT_THAT(game.buttons().buttons, ElementsAre(Key(ButtonKey{1, 2}), Key(ButtonKey{99, 1000})));
  EXPECT_THAT(game.buttons().hit_targets, IsEmpty());
  EXPECT_THAT(game.buttons().button_groups, ElementsAre(Key(1)));
  game.ask("btn_uninit", {1});
  EXPECT_THAT(game.buttons().button_groups, IsEmpty());
  EXPECT_EQ(sprites.sprites.size(), 1U);
}

TEST(ButtonCalls, PositionsAreRoundedIntoTemporaryMemoryWithinItsLimit) {
  InterfaceGame game({.newer_dialect = true});
  game.add_button({1, 1}, {7, 9});
  const Words& temp = game.runtime().vm.temp_mem;
  // The answer fills seven words from the given index. 120 is the last start that is accepted, and
  // 121 is refused as a whole.
  EXPECT_EQ(game.answer("btn_get_info", {1, 1, 121}), 0);
  EXPECT_EQ(game.answer("btn_get_info", {1, 1, 120}), 1);
  EXPECT_THAT(std::span(temp).subspan(120, 7), ElementsAre(7, 9, 100, 20, 100, 120, 0));

  // Halves are rounded away from zero: 2.5 gives 3 and -2.5 gives -3, stored as the unsigned word
  // with the same bits.
  game.sprite({1, 1}).pos = {2.5f, -2.5f, 0};
  game.ask("btn_get_pos", {1, 1, 0, 1});
  EXPECT_THAT(std::span(temp).first(2), ElementsAre(3, static_cast<u32>(-3)));
  // The last two arguments are the words that receive x and y. Neither of these lies in the
  // memory, which must not grow to reach them.
  game.ask("btn_get_pos", {1, 1, -1, 0x7FFFFFFF});
  EXPECT_EQ(temp.size(), kBankWords);
  EXPECT_EQ(game.answer("btn_get_status", {2, 1}), 18);
}

TEST(ButtonCalls, OutcomesDependOnTheDialectAndTheGame) {
  InterfaceGame game;
  EXPECT_EQ(game.ask("btn_get_reaction"), ExtcallOutcome(Skip{}));
  EXPECT_EQ(game.answer("btn_set_invalid_time", {1, 2, 3, 4}), 1);
  EXPECT_THAT(game.runtime().main.value_stack, ElementsAre(4));
  EXPECT_EQ(game.ask("btn_set_rect"), ExtcallOutcome(Block{}));
  EXPECT_EQ(game.ask("btn_slide_end", {1, 1}), ExtcallOutcome(Value{0}));

  // The variant changes in the middle of a running game, and the same btn_slide_end that gave a
  // plain value now yields with it.
  game.world().assets.variant = GameVariant::Brisane;
  EXPECT_EQ(game.ask("btn_slide_end", {1, 1}), ExtcallOutcome(Yield{0}));
  EXPECT_EQ(game.ask("btn_set", {1, 1, "sheet", 0, 0, 0, 0}), ExtcallOutcome(Continue{}));
  // The number after the picture's name becomes the button's gosub_point.
  EXPECT_EQ(game.answer("btn_register_frame", {1, 2, "sheet", 5, 0, 0, 0, 9, 9, 9, 9, 9, 9}), 1);
  EXPECT_EQ(game.buttons().buttons.at({1, 2}).gosub_point, 5);
}

TEST(ButtonCalls, ANamedAnimationMovesItsButtonsUntilItIsCleared) {
  InterfaceGame game;
  Bytes slide(26);  // by 80 to the right in 160 ms
  std::ranges::copy(Bytes{0xFC, 0x13, 0xFD, 0, 80}, slide.begin());
  slide[16] = 160;
  game.folder.write("slide.ani", slide);
  for (const i32 index : {1, 2}) game.add_button({1, index}, {100, 0});
  game.ask("btn_set_anim", {1, -1, "slide", 0});
  // Five frames are half of the 160 ms, so both buttons are at 140.
  game.step(5);
  // Clearing leaves button 2 where it is, at 140, and does not carry it to the end. Button 1 goes
  // on to 180 and stays there after its time is over.
  game.ask("btn_anim_clear", {1, 2});
  game.step(10);
  EXPECT_EQ(game.sprite({1, 1}).pos.x, 180);
  EXPECT_EQ(game.sprite({1, 2}).pos.x, 140);

  game.ask("btn_set_anim", {1, 1, -1, 4});  // no name: the flag is a row, shown but not kept
  EXPECT_EQ(game.row({1, 1}), 4);
  game.step();
  EXPECT_EQ(game.row({1, 1}), 0);
}

TEST(ButtonCalls, NewerScriptsCanAskWhyAButtonDoesNotReact) {
  InterfaceGame game({.newer_dialect = true});
  game.add_button({1, 1}, {0, 0});
  game.point_at(50, 5);
  EXPECT_EQ(game.answer("btn_get_onmouse_btn_no", {1}), -1);  // the group has no record yet
  game.ask("btn_set_toggle", {1, 1, 1});
  EXPECT_EQ(game.answer("btn_get_toggle", {1, 1}), 1);
  EXPECT_EQ(game.answer("btn_get_toggle", {1, 2}), 0);

  // While this time runs, a click on the button queues nothing.
  game.ask("btn_set_invalid_time", {200});
  EXPECT_THAT(game.queued_by_click(50, 5), IsEmpty());
  game.ask("btn_lock", {1, 0});
  // A locked group still tells which button is under the pointer.
  EXPECT_EQ(game.answer("btn_get_onmouse_btn_no", {1}), 1);
  game.ask("btn_enable", {1, 1, 0});
  EXPECT_EQ(game.answer("btn_get_status", {1, 1}), 1 + 4 + 8);
  // The 1 goes away by itself as frames pass, while the 4 and the 8 last, as the lock and the
  // disabling do.
  game.step(3);
  EXPECT_EQ(game.answer("btn_get_status", {1, 1}), 4 + 8);

  // One argument where two are needed: the call blocks and leaves the number on the stack.
  EXPECT_EQ(game.ask("btn_get_status", {1}), ExtcallOutcome(Block{}));
  EXPECT_THAT(game.runtime().main.value_stack, ElementsAre(1));
}

TEST(ButtonCalls, AChildFollowsItsParentsScale) {
  InterfaceGame game({.newer_dialect = true});
  game.add_button({1, 1}, {200, 100});
  game.add_button({1, 2}, {0, 0});
  // The offset grows with the parent's scale: 200 + 2 * 10 is 220 and 100 - 2 * 5 is 90. The child
  // is placed in the next step, not by the call.
  game.ask("btn_set_child", {1, 1, 2, 10, -5});
  game.sprite({1, 1}).scale = 2;
  game.step();
  EXPECT_EQ(game.sprite({1, 2}).pos, (Vec3f{220, 90, 0}));
  EXPECT_EQ(game.sprite({1, 2}).scale, 2);

  // A parent of -1 unties the child, which then stays at 220 when its old parent moves to 0.
  game.ask("btn_set_child", {1, -1, 2, 0, 0});
  game.ask("btn_set_pos", {1, 1, 0, 0});
  game.step();
  EXPECT_EQ(game.sprite({1, 2}).pos.x, 220);
}

TEST(Sliders, AKnobRunsAlongTheNearestTrack) {
  InterfaceGame game;
  game.add_button({1, 5}, {400, 300});
  game.add_button({1, 24}, {100, 50});
  game.add_button({1, 25}, {100, 48});
  // Percentages are held within 0 and 100: 150 gives the full 200 pixels of travel and -1 none.
  // Each is measured from x 100, wherever the call before has left the knob.
  for (const auto& [percent, x] : {std::pair{50, 200}, {150, 300}, {-1, 100}}) {
    game.ask("btn_slider_set", {1, 25, 200, 0, percent});
    EXPECT_EQ(game.sprite({1, 25}).pos, (Vec3f{static_cast<float>(x), 48, 0}));
  }
  // The knob is centred on the pointer: 251 less half its width of 100 and less the track's start
  // at 100 is 101.
  const auto drag = [&](int x, int travel, int snap) {
    game.point_at(x, 60);
    game.step();
    return game.answer("btn_slider_get", {1, 25, travel, 0, snap});
  };
  EXPECT_EQ(drag(251, 200, 0), 101);
  // Snapping goes by hundredths of the travel: 101 of 200 is 50.5 percent, which becomes 51
  // percent, or 102.
  EXPECT_EQ(drag(251, 200, 1), 102);
  EXPECT_EQ(drag(5000, 200, 1), 102);  // outside the screen
  EXPECT_EQ(game.sprite({1, 25}).pos.x, 202);
  // On the screen but beyond the track, the answer stops at the end of the travel, here 99. To the
  // left of the track it stops at 0.
  EXPECT_EQ(drag(1000, 99, 1), 99);
  EXPECT_EQ(drag(0, 200, 1), 0);
}

TEST(Sliders, TheNewerFormSnapsWithinItsTravelAndAnswersUnsnapped) {
  InterfaceGame game({.newer_dialect = true});
  game.add_button({1, 1}, {30, 100});
  game.ask("btn_slider_set", {1, 1, 400, 1, 25});
  EXPECT_EQ(game.sprite({1, 1}).pos, (Vec3f{30, 200, 0}));
  game.point_at(0, 509);
  game.step();
  // Down the screen, half the height of 20 counts: 509 - 10 - 100 is 399. The knob itself snaps to
  // 400, at y 500, while the answer stays 399. The track still starts at 100 although the knob was
  // at 200.
  EXPECT_EQ(game.answer("btn_slider_get", {1, 1, 400, 1, 1}), 399);
  EXPECT_EQ(game.sprite({1, 1}).pos, (Vec3f{30, 500, 0}));
  // An axis of 2 gets no answer at all.
  EXPECT_EQ(game.ask("btn_slider_get", {1, 1, 400, 2, 1}), ExtcallOutcome(Continue{}));
}

TEST(Sliders, ASlideEndsEvenWhenTheScriptSleepsThroughTheRelease) {
  InterfaceGame game;
  game.ask("btn_slider_begin", {1, 1});
  // With the mouse button up there is no slide to follow, so the answer is -1 at once. It is 0
  // while the button is held.
  EXPECT_EQ(game.answer("btn_slide_end", {1, 1}), -1);
  game.mouse(true);
  game.step();
  game.ask("btn_slider_begin", {1, 1});
  game.step(3);
  EXPECT_EQ(game.answer("btn_slide_end", {1, 1}), 0);
  game.mouse(false);
  // Nothing asks during these frames, so the release has to be noticed by the frames themselves.
  game.step(3);
  EXPECT_EQ(game.answer("btn_slide_end", {1, 1}), -1);
}

// The sanitizers are the judges here.
TEST(ButtonCalls, AnyNumbersFromAScriptAreSafe) {
  // The 1 stands here three times so that many calls hit a button that exists. The rest are the
  // edges of the range and values beyond what groups, indices or rows can be.
  constexpr i32 kNumbers[] = {INT32_MIN, -1, 0, 1, 1, 1, 2, 3, 21, 5000, INT32_MAX};
  for (const bool newer_dialect : {false, true}) {
    InterfaceGame game({.newer_dialect = newer_dialect});
    game.folder.write("SYSTEM.INI", "[graphics]\ndef_cg_width=160\ndef_cg_height=90\n");
    // A fixed seed and a plain remainder give the same numbers with every standard library, which
    // a distribution would not.
    std::mt19937 random(6);
    const auto number = [&] { return kNumbers[random() % std::size(kNumbers)]; };
    for (int round = 0; round < 400; ++round) {
      game.ask("btn_set", {number(), number(), "sheet", number(), number(), number(), number()});
      game.ask("select", {0});
      for (int i = 0; i < 40; ++i) {
        // Calls that block leave their arguments on the stack, so each call starts with an empty
        // one.
        game.runtime().main.value_stack.clear();
        // Every fourth call is one of the select group, the others are button calls, with the
        // number drawn from 0 to 10 or from 0 to 48.
        const CallId id{i % 4 ? call_group::kButton : call_group::kSelect,
                        static_cast<u16>(random() % (i % 4 ? 49 : 11))};
        game.ask(id, {number(), number(), number(), number(), number(), number(), number()});
      }
      game.click(static_cast<int>(random() % 120), static_cast<int>(random() % 90));
      game.picture();
    }
    game.ask("btn_uninit", {-1});
    game.ask("select_clear");
    // Whatever the rounds have made, these two calls must leave no sprite behind.
    EXPECT_THAT(game.world().sprites.sprites, IsEmpty());
  }
}

}  // namespace
}  // namespace tova::test
