/*
 * Runs the choice menu from the script calls that build it to the jump at its end, with mouse,
 * keyboard and checkpoints. The fixture writes a menu into the game's script and steps until it is
 * on show, and the tests then move the cursor or press keys, step, and read the state through
 * calls and sprites. Callbacks and targets write to a single variable, so its digits give the
 * order in which they ran. A test has to open the menu before it uses the fixture's items or
 * backgrounds. The tests of checkpoints and misuse build their own menus instead.
 */
#include "interface_fixture.h"
#include "support/log_capture.h"

namespace tova::test {
namespace {

using gamekit::var;
using testing::IsEmpty;

// Three options on backgrounds of 100 x 120 from (200, 100) down, of which the last is disabled.
// Whatever runs appends a digit to variable 1: 1 to 3 an option, 7 enter, 8 leave, 9 choose.
class Select : public testing::Test {
 protected:
  void open_menu(int spacing) {
    auto& s = game.script;
    std::vector<gamekit::Point> points;
    // The points are made first and placed later, because the calls must name labels whose code
    // comes after them. Points 0 to 2 are the options' targets, and 3 to 5 are the callbacks.
    for (int i = 0; i < 6; ++i) points.push_back(s.point());
    s.call("select_init", {0, 0xFF0000, 0xFFFFFF, "sheet"});
    s.call("select_set_process", {points[5], points[4], points[3]});
    s.call("select", {0});
    // Flag 1 shows an option and flag 2 enables it. This one is enabled but not shown, so it gets
    // no item, and items() starts with the first option of the loop.
    s.call("select_set", {0, 2, 0, 0, 0, "hidden"});
    for (int i = 0; i < 3; ++i) {
      s.call("select_set",
             {0, i < 2 ? 3 : 1, 100 + i * spacing, 200, points[i], "<color=FF0000>Go</color>"});
    }
    s.call("select_commit");
    for (int i = 0; i < 6; ++i) {
      s.place(points[i]);
      s.op(Opcode::Mul, var(1), 10);
      // A target i appends i + 1, and a callback appends i + 4, which gives 7 to 9. Targets stay
      // where they are, while callbacks have to return to the menu.
      s.op(Opcode::Add, var(1), i < 3 ? i + 1 : i + 4);
      i < 3 ? s.idle() : s.ret();
    }
    game.step(2);
  }

  // The item must have a background, since the optional is read unchecked.
  Sprite& background(size_t option) {
    return game.world().sprites.sprites.at(*items().at(option).background_sprite);
  }
  const std::vector<SelectItem>& items() { return game.runtime().selection.items; }

  InterfaceGame game;
};

// Entering the first option gives 7, and moving to the second gives 8 and 7. The click then adds 8
// for leaving, 9 for choosing and 2 for the second option's target. By then the menu has removed
// its sprites and left no return address behind.
TEST_F(Select, CallbacksRunLeaveFirstAndEndAtTheChosenTarget) {
  open_menu(150);
  game.point_at(250, 110);
  game.step(3);
  EXPECT_EQ(background(0).color, 0xFFFF0000);
  game.point_at(250, 260);
  game.step();
  EXPECT_EQ(game.answer("get_select_pull_key"), 0);
  EXPECT_EQ(game.answer("get_select_on_key"), 1);
  EXPECT_EQ(game.answer("get_select_push_key"), -1);
  EXPECT_EQ(background(0).color, 0xFFFFFFFF);
  game.step();
  EXPECT_EQ(game.var(1), 787);

  game.click(250, 260);
  EXPECT_EQ(game.var(1), 787892);
  EXPECT_THAT(game.world().sprites.sprites, IsEmpty());
  EXPECT_THAT(game.runtime().main.return_stack, IsEmpty());
}

TEST_F(Select, OfOverlappingOptionsTheLastIsReportedAndTheFirstChosen) {
  // The tops are 100, 110 and 120 and each option is 120 high, so the cursor at 150 lies on all
  // three. The last is disabled, shown half transparent, and takes no part.
  open_menu(10);
  game.point_at(250, 150);
  game.step();
  EXPECT_EQ(game.answer("get_select_on_key"), 1);
  EXPECT_EQ(background(2).color, 0x7FFFFFFFU);
  game.click(250, 150);
  EXPECT_EQ(game.answer("get_select_push_key"), 0);
}

TEST_F(Select, TheKeyboardLeadsUntilTheMouseMoves) {
  open_menu(150);
  game.press("ArrowUp");
  EXPECT_EQ(game.answer("get_select_on_key"), 0);
  // Four presses from the first option stop at the last one without wrapping round, so a single
  // step up leads to the second.
  for (int i = 0; i < 4; ++i) game.press("ArrowDown");
  game.press("Enter");  // on the disabled option
  game.press("ArrowUp");
  EXPECT_EQ(game.answer("get_select_on_key"), 1);
  // The moved mouse takes over and points at nothing, so the key that follows chooses nothing and
  // the menu stays open.
  game.point_at(5, 5);
  game.press("Space");
  EXPECT_EQ(game.answer("get_select_on_key"), -1);
  EXPECT_TRUE(game.runtime().selection.committed);
}

TEST_F(Select, InReleaseModeTheChoiceWaitsForTheRelease) {
  open_menu(150);
  game.ask("btn_mode", {1});
  game.point_at(250, 110);
  game.mouse(true);
  // Holding the button for three frames chooses nothing. What counts is the option under the
  // cursor at the release, even though the press was on another.
  game.step(3);
  EXPECT_EQ(game.answer("get_select_push_key"), -1);
  game.point_at(250, 260);
  game.mouse(false);
  game.step();
  EXPECT_EQ(game.answer("get_select_push_key"), 1);
}

TEST_F(Select, AnOffsetChoosesTheBackgroundsRowsUnlessTheMenuIsLocked) {
  open_menu(150);
  // With cells 20 high, the top of the source rectangle divided by 20 is the row in use.
  background(0).cell_size = {100, 20};
  const auto row_with_cursor_at = [&](int y) {
    game.point_at(250, y);
    game.step(2);
    return background(0).src_rect.top / 20;
  };
  game.ask("select_set_offset", {0, 1});
  EXPECT_EQ(row_with_cursor_at(0), 3);
  EXPECT_EQ(row_with_cursor_at(110), 4);
  game.ask("select_lock", {1});
  EXPECT_EQ(row_with_cursor_at(110), 1);
}

TEST_F(Select, TextIsCentredOnItsScaledBackground) {
  game.folder.write("SYSTEM.INI", "[graphics]\ndef_cg_width=1920\ndef_cg_height=1080\n");
  // The first option moves from (200, 100) to (300, 150), while its background keeps its size. The
  // second stands at 100 + 3997 = 4097, a coordinate that is left unscaled.
  open_menu(3997);
  EXPECT_EQ(items()[0].rect, (PixelRect{300, 150, 400, 270}));
  EXPECT_EQ(items()[1].rect.top, 4097);
  const Sprite& text = game.world().sprites.sprites.at(*items()[0].text_sprite);
  EXPECT_EQ(text.source_name, "select-text:Go");
  // The text sits six pixels below the exact middle. The sizes are cast to signed first, so a text
  // larger than its background would give a negative offset and not a huge one.
  EXPECT_EQ(drawn_origin(text), (Vec2i{300 + (100 - static_cast<i32>(text.tex_size.width)) / 2,
                                       156 + (120 - static_cast<i32>(text.tex_size.height)) / 2}));
  EXPECT_GT(text.priority_base, background(0).priority_base);
}

TEST(SelectCheckpoint, AChoiceLeavesAWayBackToItsBranch) {
  InterfaceGame game({.newer_dialect = true});
  auto& s = game.script;
  const gamekit::Point branch = s.point();
  s.call("select", {0});
  s.call("select_set", {0, 3, 0, 0, branch, "Go"});
  s.call("select_commit");
  s.place(branch);
  // The address is taken before the addition is written, so it is where the branch begins.
  const u32 branch_address = s.address();
  s.op(Opcode::Add, var(1), 1);
  s.idle();
  History& history = game.runtime().history;
  history.icons.secondary_enabled = true;
  game.step(2);
  game.click(5, 5);
  ASSERT_EQ(game.var(1), 1);

  const u32 id = history.current_checkpoint_id;
  EXPECT_TRUE(std::filesystem::exists(game.folder.root() /
                                      fmt::format("save/tova_data/history/hist{:08x}.dat", id)));
  // The checkpoint was made at the choice, before the branch ran: the load sets the script back to
  // the start of the branch and variable 1 to 0. No step follows, or the branch would run again.
  game.ask("history_load", {id});
  EXPECT_EQ(game.runtime().main.pc, branch_address);
  EXPECT_EQ(game.var(1), 0);
}

TEST_F(Select, MisuseStopsTheScriptButAMissingBackgroundDoesNot) {
  // The values stand in the reverse of the order in which open_menu writes them.
  const InterfaceGame::Arguments option{"Go", 999, 0, 0, 3, 0};
  const ExtcallOutcome block = Block{};
  EXPECT_EQ(game.answer("select_commit"), 1);
  EXPECT_EQ(game.ask("select_set", option), block);

  const LogCapture log("warn");
  game.ask("select_init", {"missing", 0, 0, 0});
  game.ask("select", {0});
  // Sixteen options fit, each with its own warning about the background. The seventeenth stops the
  // script.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(game.answer("select_set", option), 1);
  EXPECT_EQ(game.ask("select_set", option), block);
  EXPECT_EQ(log.count("select background missing: "), 16);

  // The first commit puts the menu on show and yields. The press then chooses an option on the
  // next call, and its target cannot be resolved.
  EXPECT_EQ(game.ask("select_commit"), ExtcallOutcome(Yield{}));
  game.mouse(true);
  EXPECT_EQ(game.ask("select_commit"), block);  // there is no point 999
  EXPECT_EQ(game.world().sprites.sprites.size(), 16U);
}

}  // namespace
}  // namespace tova::test
