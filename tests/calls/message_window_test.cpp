/*
 * Drives the message window through script calls and judges it by the pixels of its panel, the
 * places of its sprites and the state kept in the runtime. The fixture queues text_init first, so
 * whatever a test adds to the script runs after it, while direct calls act on the game as it
 * stands. A call changes state and a later step draws it, so pixels are read after a step.
 * Arguments are written in the order of pushing, and the handlers read them from the last one
 * back. The final test needs no game and checks the reveal order alone.
 */
#include <gmock/gmock.h>

#include "gfx/sprite_ops.h"
#include "harness/test_game.h"
#include "support/font_files.h"
#include "support/log_capture.h"

namespace tova::test {
namespace {

// The ink where no test sets another colour. Its alpha is full, so a glyph that is still fading in
// does not compare equal to it.
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kPanel{16, 16, 20, 184};

// Each "A" is 4 pixels wide, with ink at (1, 1); the text starts at (24, 18) of the panel.
class MessageWindow : public testing::Test, public TestGame {
 protected:
  explicit MessageWindow(gamekit::ScriptOptions options = {}) : TestGame(options) {
    folder.write("default_font.dat", tiny_font());
    folder.write("SYSTEM.INI", "[font]\ndef_font_type=4\n");
    // Puts the text at (100, 500): the sixth argument is its y and the seventh its x, as in the
    // table of IsPlacedByWhateverPositionsTheScriptGave.
    script.call("text_init", {0, 0, 0, 0, 100, 500, 100, 8});
  }

  ExtcallOutcome say(gamekit::Argument line, int reveal_ms = 0, gamekit::Argument name = 0) {
    // The first line of a test may come before the script has run at all. This step lets the
    // queued text_init, and what the test queued after it, take effect first.
    if (!runtime().text.initialized) step();
    // The outcome is that of the call itself. It is kept before the step, which is there to draw
    // the line.
    const ExtcallOutcome outcome = call("text", {reveal_ms, line, name, 0});
    step();
    return outcome;
  }

  const Sprite& sprite(std::optional<SpriteHandle> handle) {
    return world().sprites.sprites.at(handle.value());
  }
  const SpriteSurface& panel() {
    // Looked up afresh at each call, through the handle that the window holds now, so that a test
    // may step or replace the sprite between two reads.
    return world().sprites.pictures.surfaces().at(sprite(runtime().text.sprite).surface);
  }
  // The ink of unit n is at x = 24 + 1 + 4n and y = 18 + 1, so unit 2 is looked for at (33, 19).
  // The comparison is exact: a unit that is half faded in counts as not shown.
  bool shows_unit(u32 unit) { return rgba_at(panel(), 25 + 4 * unit, 19) == kBlack; }
};

TEST_F(MessageWindow, ShowsALineOnTheDarkPanelAndThenRests) {
  const u32 line = script.text("AA", 7);
  script.idle();
  EXPECT_EQ(say(line), ExtcallOutcome(Wait{1, WaitRequest::Click()}));
  EXPECT_THAT(runtime().text_settings.read_lines, testing::ElementsAre(7));
  EXPECT_EQ(panel().size(), (PixelSize{760, 88}));
  // The panel's top is the text's y less the inset of the text: 500 - 18 = 482. Its x is the given
  // 100 as it stands.
  EXPECT_EQ(sprite(runtime().text.sprite).pos, (Vec3f{100, 482, 0}));
  EXPECT_EQ(sprite(runtime().text.sprite).priority_base, -4912);
  EXPECT_EQ(rgba_at(panel(), 0, 0), kPanel);
  EXPECT_TRUE(shows_unit(0) && shows_unit(1) && !shows_unit(2));
  EXPECT_EQ(rgba_at(panel(), 26, 19), kBlack);
  EXPECT_FALSE(runtime().text.name_sprite);

  // An unchanged revision over twenty frames shows that a panel at rest is not drawn again.
  const u64 revision = panel().revision;
  step(20);
  EXPECT_EQ(panel().revision, revision);

  say(line, 0, "A");
  // The name stands 18 to the right of the panel's left edge and 16 above its top, at (118, 466).
  EXPECT_EQ(sprite(runtime().text.name_sprite).pos, (Vec3f{118, 482 - 10 - 8 + 2, 0}));
  call("text_hide", {0});
  step();
  EXPECT_FALSE(sprite(runtime().text.name_sprite).visible);
  call("text_show", {0});
  // The window is shown again before it is cleared, so that the empty sprite list is the work of
  // text_clear and not of the hiding. Both the panel and the name must be gone.
  call("text_clear");
  step();
  EXPECT_TRUE(world().sprites.sprites.empty());
}

TEST_F(MessageWindow, TheBacklogShowsTwoLinesAndGivesOneBack) {
  const u32 line = script.text("AA", 7);
  script.idle();
  step();
  const LogCapture log;
  // The log line below shows the order of reading: the last argument, 10, comes first in the
  // layout, and the two colours, pushed first, come last and swapped. They also gain full alpha,
  // so 0x00FF00 becomes 0xFF00FF00.
  call({call_group::kHistory, 0}, {0xFF0000, 0x00FF00, 4, 0, 0, 12, 20, 0, 10});
  EXPECT_TRUE(
      log.contains("[trace-history] history_init layout=[10, 0, 20, 12, 0, 0, 4] "
                   "colors=[0xFF00FF00,0xFFFF0000]"));
  // The same line is shown twice and still makes two records.
  for (int shown = 0; shown < 2; ++shown) {
    call("text", {0, line, kEmptyString, kEmptyString});
    step();
  }
  // Read from the end, this is an area at (0, 0) of 200 x 100, which is the size the surface has
  // below.
  call({call_group::kHistory, 10}, {100, 200, 0, 0});
  call({call_group::kHistory, 1});
  EXPECT_TRUE(log.contains("[trace-history] history_begin records=2 height=24"));
  EXPECT_EQ(value({call_group::kHistory, 9}), 2);
  EXPECT_EQ(value({call_group::kHistory, 8}), 0);
  step();
  const Sprite& backlog = sprite(runtime().history.window.history_sprite);
  const SpriteSurface& surface = world().sprites.pictures.surfaces().at(backlog.surface);
  EXPECT_EQ(surface.size(), (PixelSize{200, 100}));
  // One above the panel's -4912, so the backlog covers the message window.
  EXPECT_EQ(backlog.priority_base, -4911);
  for (const u32 y : {73u, 87u}) EXPECT_EQ(rgba_at(surface, 21, y), (Rgba{0, 255, 0, 255})) << y;

  // A handle is 0x10000000 plus a slot of the string bank. The call writes its answers into the
  // slots it is given, and the text goes to the handle pushed first, slot 2.
  call({call_group::kHistory, 20}, {0x10000002, 0x10000001, 0x10000000, 0});
  EXPECT_EQ(*runtime().vm.string_bank.find(0x10000002), "AA");
}

TEST_F(MessageWindow, RevealsOverTimeAndThenShowsTheWaitMark) {
  folder.write("font_ex.tga", tiny_strip());
  script.idle();
  // Four units in 160 ms make 40 ms a unit, and a frame lasts 16 ms. About five frames in, two
  // units are out; the six frames after that bring the rest.
  say("AAAA", 160);
  call("wait_click", {-1});
  step(4);
  EXPECT_TRUE(shows_unit(1) && !shows_unit(2));
  // The text ends at x = 24 + 4 x 4 = 40, and the wait mark belongs right behind it. It must stay
  // away while units are still to come.
  EXPECT_EQ(rgba_at(panel(), 42, 22), kPanel);
  step(6);
  EXPECT_TRUE(shows_unit(3));
  std::set<Rgba> seen;
  // One pixel of the mark is sampled over 24 frames. It is inked in one picture of the strip and
  // bare in the other, so the set holds both colours only if the mark is animated.
  for (int frame = 0; frame < 24; ++frame, step()) seen.insert(rgba_at(panel(), 42, 25));
  EXPECT_THAT(seen, testing::UnorderedElementsAre(kBlack, kPanel)) << "the sheet's two frames";

  // The lines below pass a reveal time of 0, so the duration has to come from the speed set here
  // and from the line itself, its tag and its length.
  for (const auto& [speed, length, ms] : {std::tuple{50, 2, 300u}, {1, 1, 60u}, {-1, 99, 8000u}}) {
    call("text_set_speed", {speed});
    say("<s8>" + std::string(static_cast<size_t>(length), 'A'));
    EXPECT_EQ(runtime().text.reveal_duration_ms, ms);
  }
}

TEST_F(MessageWindow, ComesBackAtOnceWhenItsSpriteIsRemoved) {
  script.idle();
  say("A");
  call("wait_click", {-1});
  step();
  // Takes the sprite away behind the window's back, leaving it with the handle of a sprite that is
  // gone. A single step must give it a live one, with the line already on it.
  remove_sprite(world().sprites, runtime().text.sprite.value());
  step();
  EXPECT_TRUE(shows_unit(0));
}

TEST_F(MessageWindow, SkippingStopsAtALineNotReadBefore) {
  const u32 seen = script.text("A", 1);
  const u32 unseen = script.text("AA", 2);
  script.idle();
  // Shown once without skipping, so that the line counts as read when it comes again.
  say(seen);
  runtime().skip.text_skip_enabled = true;
  EXPECT_EQ(say(seen), ExtcallOutcome(Wait{1, WaitRequest::TextReveal(1)}));
  // Nothing is posted for a line already read, so the 1 found at the end was posted after this
  // point.
  EXPECT_FALSE(runtime().messages.take_posted());
  call("auto_set", {1});
  call({9, 4}, {10});
  // Skipping is still switched on here, but an unread line does not get the short wait of a
  // skipped one. It gets the wait of auto mode.
  EXPECT_EQ(say(unseen), ExtcallOutcome(Wait{1, WaitRequest::AutoClickOrTime(560)}));
  EXPECT_EQ(runtime().messages.take_posted(), 1u);
}

TEST_F(MessageWindow, FadesABaseImageAndSurvivesAbsurdSizes) {
  folder.write_png("base.png", gamekit::flat_image(1280, 600, 0xFF102030));
  script.call("text_set_base", {0, 0, 0, "base.png"});
  script.call("text_window_set_alpha", {0, 128});
  script.idle();
  say("A");
  // With this base image the panel starts at the screen's corner, so panel and screen coordinates
  // are the same and the ink at (101, 501) is the text's (100, 500) plus (1, 1).
  EXPECT_EQ(sprite(runtime().text.sprite).pos, Vec3f{});
  // The window's alpha applies to the base image alone: the ink checked next stays opaque.
  EXPECT_EQ(rgba_at(panel(), 0, 0), (Rgba{16, 32, 48, 128}));
  EXPECT_EQ(rgba_at(panel(), 101, 501), kBlack);

  call("text_set_base", {0, 0, 0, 0});
  // Positions at both ends of the i32 range, where adding or taking away an inset could overflow.
  // The window must still come out with a surface of at least one pixel.
  call("text_init", {0, INT32_MIN, INT32_MAX, 0, INT32_MAX, INT32_MIN, INT32_MAX, 65535});
  say("AA", 0, "A");
  EXPECT_EQ(panel().size(), (PixelSize{1, 1}));
}

TEST_F(MessageWindow, RecordsAndColoursTipsAcrossALineBreak) {
  script.idle();
  step();
  call("tips_set_color", {0, 0xFFFF0000});
  // The first tip covers units 1 and 2 and has the number 7. The second has none and covers unit 4
  // and, after the break, units 5 and 6.
  say("A<d7>AA</d>A<d>A<br>AA</d>", 160);
  EXPECT_EQ(runtime().tips.cursor, 0u);
  step(10);
  EXPECT_EQ(value("tips_get_last_index"), 1);
  std::vector<i32> params;
  for (int selector = 0; selector < 13; ++selector) {
    params.push_back(value("tips_get_param", {selector, 1}));
  }
  // The second tip has one box on each line. Four units come before it, so its first box runs from
  // x = 16 to 20; the two units after the break run from 0 to 8.
  EXPECT_THAT(params, testing::ElementsAre(-1, 16, 0, 20, 14, 0, 14, 8, 24, 1, 8, 10, 8));
  // Answers the tip's number and writes its text to slot 0 of the bank. The search on the next
  // line reads that slot, so the two must stay in this order.
  EXPECT_EQ(value("tips_get_str", {0, kBankHandleBit, 0}), 7);
  EXPECT_EQ(value("tips_search", {kBankHandleBit}), 0);
  EXPECT_EQ(value("tips_search", {"AAAA"}), -1);
  EXPECT_TRUE(shows_unit(0) && shows_unit(3));
  // Unit 1 lies in the first tip and has its colour, while units 0 and 3, outside the tips, keep
  // the black that shows_unit asks for.
  EXPECT_EQ(rgba_at(panel(), 29, 19), (Rgba{255, 0, 0, 255}));
}

TEST_F(MessageWindow, TipsPointsHoldUpNeitherAClickNorAutoMode) {
  const auto hover = script.point();
  const auto done = script.point();
  script.call("tips_set_process", {done, hover});
  script.call("text", {0, "<d1>A</d>", 0, 0});
  script.call("auto_set", {1});
  script.call("text", {0, "<d2>A</d>", 0, 0});
  // Reached only when both lines have been passed, so var 2 tells whether the script is still
  // held.
  script.mov(gamekit::var(2), 1);
  script.idle();
  // The points are placed behind idle(), where the main script does not run into them. Var 0
  // counts the calls of hover and var 1 those of done.
  for (const auto& [point, slot] : {std::pair{hover, u16{0}}, {done, u16{1}}}) {
    script.place(point);
    script.op(Opcode::Add, gamekit::var(slot), 1);
    script.ret();
  }
  step(10);
  // The hover point is called again and again while the first line waits, and must not use up its
  // click.
  EXPECT_GT(var(0), 1);
  EXPECT_EQ(var(1), 0);
  click(5, 5);
  step(3);
  EXPECT_EQ(var(1), 1);
  // The click has passed the first line only. Auto mode has to pass the second, within the hundred
  // frames below.
  EXPECT_EQ(var(2), 0);
  step(100);
  EXPECT_EQ(var(2), 1);
}

TEST_F(MessageWindow, TheMenuBarAndTheVoiceButtonFollowIt) {
  folder.write_png("main_btn_voice.vrx", gamekit::flat_image(8, 32, 0xFFFFFFFF));
  script.call({8, 3}, {0, 0, 0, 0, "bk_white", 1, 0});
  script.call({8, 3}, {0, 0, 0, 0, "main_btn_voice", 2, 0});
  script.idle();
  step();
  const auto shown = [&](i32 index) {
    return sprite(runtime().buttons.buttons.at({0, index}).handle).visible;
  };
  EXPECT_FALSE(shown(1)) << "not even in the frame that made it";
  say("A");
  EXPECT_TRUE(shown(1) && !shown(2));
  say("A", 0, "A");
  EXPECT_TRUE(shown(2));
  EXPECT_FALSE(runtime().buttons.buttons.at({0, 2}).enabled) << "the line has no voice";
}

TEST_F(MessageWindow, TheNameSitsOnItsButtonAndQuickButtonsFadeWithTheBar) {
  folder.write_png("main_btn_voice.vrx", gamekit::flat_image(8, 128, 0xFFFFFFFF));
  folder.write_png("MAIN_BTN_QSAVE.vrx", gamekit::flat_image(8, 32, 0xFFFFFFFF));
  script.call("btn_set", {0, 0, 0, 0, "bk_white", 1, 0});
  script.call("btn_set", {0, 0, 0, 0, "MAIN_BTN_QSAVE", 2, 0});
  script.call("btn_set", {0, 0, 0, 0, "main_btn_voice", 5, 3});
  script.call("text_set_btn", {3});
  script.idle();
  say("A", 0, "A");
  // Keys are group and index, which are the last two arguments of btn_set from the end: {3, 5} is
  // the plate and {0, 1} the bar.
  auto& buttons = runtime().buttons.buttons;
  const Sprite& plate = sprite(buttons.at({3, 5}).handle);
  const Sprite& name = sprite(runtime().text.name_sprite);
  // Ink in rows 1 and 2 has its middle 2 pixels below the sprite's top, so it is the ink that is
  // centred on the plate and not the glyph's cell.
  EXPECT_EQ(name.pos.y, plate.src_rect.height() / 2 - 2) << "the ink is in rows 1 and 2";
  EXPECT_EQ(name.priority_base, draw_priority(plate) + 1);

  Button& quick = buttons.at({0, 2});
  // Cleared beforehand, so that the alpha of 90 in the first round can only have come from the
  // bar.
  quick.alpha = 0;
  for (const u8 alpha : {u8{90}, u8{0}}) {
    set_sprite_alpha(world().sprites, buttons.at({0, 1}).handle, alpha);
    step();
    EXPECT_EQ(sprite(quick.handle).alpha(), alpha);
    EXPECT_EQ(sprite(quick.handle).visible, alpha != 0);
  }
}

TEST_F(MessageWindow, IsPlacedByWhateverPositionsTheScriptGave) {
  folder.write_png("narrow.png", gamekit::flat_image(600, 200, 0xFF102030));
  script.idle();
  step();
  const struct {
    i32 mode, window_y, name_x, text_y, text_x;
    bool novel, base;
    Vec3f panel, name;
    // In the third row the text's y is 50 below the window's, so the ink is at 50 + 1. In the
    // fourth it lies above the window, and the usual inset of 18 applies. Mode 0 puts the name 2
    // pixels lower than mode 1: 402 against 400.
    u32 ink_y;
  } cases[] = {
      {0, 0, 0, 0, 0, false, false, {72, 0, 0}, {90, -16, 0}, 19},
      {1, 0, 0, 0, 0, true, false, {40, 300, 0}, {58, 282, 0}, 19},
      {1, 400, 7, 450, 100, true, true, {100, 400, 0}, {7, 400, 0}, 51},
      {0, 400, 7, 390, 100, false, true, {100, 400, 0}, {7, 402, 0}, 19},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    // Each round starts from nothing, so no place or base image of the round before can pass for
    // one of this round.
    call("text_uninit");
    step();
    EXPECT_TRUE(world().sprites.sprites.empty());
    call("text_init", {row.mode, row.window_y, row.name_x, 0, 100, row.text_y, row.text_x, 8});
    if (row.novel) call("text_init_visualnovelmode", {40, 300, 0, 0});
    if (row.base) call("text_set_base", {0, 0, 0, "narrow.png"});
    call("text_set_color", {0, 0, 0xFF00FF00});
    say("A", 0, "A");
    EXPECT_EQ(sprite(runtime().text.sprite).pos, row.panel);
    EXPECT_EQ(sprite(runtime().text.name_sprite).pos, row.name);
    // Read directly, because shows_unit looks for black and this text is green.
    EXPECT_EQ(rgba_at(panel(), 25, row.ink_y), (Rgba{0, 255, 0, 255}));
  }
}

TEST_F(MessageWindow, UninitPutsTheVoiceSettingsBack) {
  const struct {
    u16 set, get;
    // In each row the given value differs from the initial one, so reading the initial value at
    // the end proves that uninit put it back. Values such as 150 and -3 are kept as given, without
    // being held to a range.
    i32 initial, given, without_value;
  } cases[] = {{23, 24, 0, 1, 1}, {50, 51, 50, 150, 100}, {60, 59, 50, -3, 100}, {53, 54, 1, 0, 1},
               {53, 61, 1, 0, 1}, {63, 65, 0, 1, 1},      {71, 70, 50, 120, 100}};
  script.idle();
  for (const auto& row : cases) {
    SCOPED_TRACE(row.get);
    const CallId set{call_group::kText, row.set};
    const CallId get{call_group::kText, row.get};
    // Sets with no argument at all, which stores a value of its own: 100 where the initial value
    // is 50.
    call(set);
    EXPECT_EQ(value(get), row.without_value);
    call(set, {row.given});
    EXPECT_EQ(value(get), row.given);
    call("text_uninit");
    EXPECT_EQ(value(get), row.initial);
  }
}

TEST_F(MessageWindow, AStripLoadedByTheScriptServesEscapesAndTheWaitMark) {
  folder.write("marks.tga", tiny_strip());
  // Here the strip is asked for by name. In the test of the reveal it is picked up as font_ex.tga
  // without a call.
  script.call("load_font_ex", {"marks"});
  script.idle();
  say("%1");
  call("wait_click", {-1});
  step();
  EXPECT_EQ(rgba_at(panel(), 32, 26), kBlack);
  EXPECT_EQ(rgba_at(panel(), 34, 22), kBlack) << "a corner that the built-in triangle leaves free";
}

TEST_F(MessageWindow, AFontThatFailsToLoadIsOnlyAWarning) {
  folder.write("large.dat", tiny_font(4));
  script.idle();
  say("AA");
  const LogCapture log("warn");
  // The answer is 1 even though the loading fails, and the old font stays in use, as the unit
  // drawn after the step shows.
  EXPECT_EQ(value("load_font", {"absent"}), 1);
  EXPECT_TRUE(log.contains("font resource absent failed"));
  EXPECT_EQ(value("load_font"), 1) << "with no name on the stack";
  step();
  EXPECT_TRUE(shows_unit(1));
  call("load_font", {"large"});
  step();
  // The line already on show is laid out again in the new font: two units of 8 pixels, where they
  // had been 4 wide.
  EXPECT_EQ(runtime().text.layout_cache->text.measured.width, 16u);
}

struct AnimatedWindow : MessageWindow {
  AnimatedWindow() : MessageWindow({.newer_dialect = true}) {}
};

TEST_F(AnimatedWindow, FadesTheTextIn) {
  script.call("text_animation_set_mode", {0, 1, 0});
  script.idle();
  say("AAAA", 160);
  step(4);
  // The units fade in one after another with an overlap. At this moment the first is ahead of the
  // second, the second has begun to cover the panel, and neither is finished.
  EXPECT_GT(rgba_at(panel(), 25, 19)[3], rgba_at(panel(), 29, 19)[3]);
  EXPECT_GT(rgba_at(panel(), 29, 19)[3], kPanel[3]);
  EXPECT_FALSE(shows_unit(0));
  step(6);
  EXPECT_TRUE(shows_unit(0) && shows_unit(3));
}

TEST(RevealOrder, GoesByLineByUnitOrByColumn) {
  TextBlock block{RgbaImage::transparent(5, 4).value()};
  // The first line has two units, with edges at 0, 2 and 4, and the second has one, from 0 to 3.
  // Their widths add up to 7.
  block.lines = {{{0, 2, 4}, 0, 2, 0, 1}, {{0, 3}, 2, 1, 2, 1}};
  const struct {
    TextAnimationMode mode;
    std::vector<u16> first_row, third_row;
    u32 total;
  } cases[] = {
      {{.fade = true}, {0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}, 72},
      {{}, {64, 65, 66, 67, 68}, {68, 69, 70, 71, 72}, 71},
      {{.spaceskip = 1, .type = true}, {64, 64, 66, 66, 66}, {68, 68, 68, 68, 68}, 135},
  };
  for (const auto& [mode, first_row, third_row, total] : cases) {
    const RevealOrder reveal = build_reveal_order(mode, block, text_effect::kNone);
    // The order is stored row by row, 5 to a row, so entries 10 to 14 are the third row, where the
    // second line lies.
    EXPECT_EQ(std::vector(&reveal.order[0], &reveal.order[5]), first_row);
    EXPECT_EQ(std::vector(&reveal.order[10], &reveal.order[15]), third_row);
    EXPECT_EQ(reveal.total, total);
  }
}

}  // namespace
}  // namespace tova::test
