/*
 * Drives on-screen buttons and input shortcuts through a small game and checks which script points
 * they queue. The tests place buttons, feed pointer and key events and step frames of about 16 ms;
 * queued_in(n) gives what arrives within n frames, and row gives the sheet cell a button shows. A
 * queued number such as 121 reads as group 1, button 2 and a last digit of 0 for a click, 1 for
 * entering or 2 for leaving. State carries over between the checks of a test, so their order
 * matters.
 */
#include "base/byte_io.h"
#include "interface_fixture.h"
#include "runtime/interface_passes.h"
#include "support/log_capture.h"

namespace tova::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(ButtonPass, AClickIsShownThenDeliveredAndThenLocksInput) {
  InterfaceGame game;
  game.add_button({1, 3}, {100, 50});
  game.ask("btn_set_toggle", {1, 3, 1});
  // A cell is 100 by 20, so this is the button's last pixel: it covers x 100 to 199 and y 50 to
  // 69.
  game.point_at(199, 69);
  game.step();
  // The toggle adds 3 to the row: 3 at rest, 4 under the pointer, 5 while pressed.
  EXPECT_EQ(game.row({1, 3}), 4);

  game.mouse(true);
  EXPECT_THAT(game.queued_in(1), IsEmpty());
  EXPECT_EQ(game.row({1, 3}), 5);
  game.mouse(false);
  EXPECT_THAT(game.queued_in(1), ElementsAre(130));
  EXPECT_EQ(game.answer("btn_get_push", {1}), 3);

  EXPECT_THAT(game.queued_by_click(120, 60), IsEmpty());  // within 100 ms
  // One 130, not two: the click made during the lock is dropped rather than kept for later.
  EXPECT_THAT(game.queued_by_click(120, 60), ElementsAre(130));
  EXPECT_THAT(game.queued_by_click(200, 60), IsEmpty());
  EXPECT_EQ(game.row({1, 3}), 3);
}

TEST(ButtonPass, TheTopmostButtonDecides) {
  InterfaceGame game;
  game.add_button({1, 2}, {0, 0}, button_flag::kOnPush | button_flag::kPixelTest);
  game.add_button({1, 1}, {0, 0});
  EXPECT_THAT(game.queued_by_click(50, 5), ElementsAre(120));
  EXPECT_THAT(game.queued_by_click(9, 5), ElementsAre(110));  // through the transparent part

  const LogCapture log;
  game.ask("btn_enable", {1, 2, 0});
  // A disabled button still takes the hit, so the enabled one beneath it is not reached until this
  // one is hidden.
  EXPECT_THAT(game.queued_by_click(50, 5), IsEmpty());
  trace_buttons_frame(game.buttons(), game.world().sprites, game.world().assets, 7, {9, 5});
  EXPECT_TRUE(log.contains("[trace-buttons] frame=7 mouse=(9,5) hovered=Some((1, 1)) count=2"));
  EXPECT_TRUE(
      log.contains("index=2 name=sheet rect=[0,0,100,20] vis=true en=false lock=false "
                   "alpha=255/255 tog=0 prio=-4864 handle=1 [disabled]"));
  game.ask("btn_hide", {1, 2});
  EXPECT_THAT(game.queued_by_click(50, 5), ElementsAre(110));
}

TEST(ButtonPass, FlagsChooseBetweenPushRepeatAndNothing) {
  // Pairs of flags and expected clicks while the mouse stays down. Bit 0 delivers once, bit 1
  // alone repeats, and with both set the single push wins.
  for (const auto& [flags, clicks] : {std::pair{0U, 0U}, {1U, 1U}, {2U, 3U}, {3U, 1U}}) {
    InterfaceGame game;
    game.add_button({1, 1}, {0, 0}, flags);
    game.point_at(50, 5);
    game.mouse(true);
    EXPECT_EQ(game.queued_in(44).size(), clicks) << flags;  // 0.7 s
  }
}

TEST(ButtonPass, LeavingComesBeforeEntering) {
  InterfaceGame game;
  game.add_button({1, 1}, {0, 0}, 1, true);
  game.add_button({1, 2}, {0, 20}, 1, true);
  game.point_at(50, 5);
  EXPECT_THAT(game.queued_in(5), ElementsAre(111));
  game.point_at(50, 25);
  EXPECT_THAT(game.queued_in(5), ElementsAre(112, 121));
  EXPECT_EQ(game.answer("btn_get_offmouse", {1}), 1);
  EXPECT_EQ(game.answer("btn_get_onmouse", {1}), 2);
  // A click ends the hover and starts it again although the pointer has not moved.
  EXPECT_THAT(game.queued_by_click(50, 25), ElementsAre(122, 120, 121));

  game.ask("btn_onmouse_clear", {1});
  EXPECT_THAT(game.queued_in(1), ElementsAre(122, 121));
  game.ask("btn_release", {1, 2});
  EXPECT_THAT(game.queued_in(5), ElementsAre(122));
}

TEST(ButtonPass, ReleaseModeClicksWhereTheButtonComesUp) {
  InterfaceGame game;
  game.ask("btn_mode", {1});
  game.add_button({1, 1}, {0, 0}, 0);
  game.add_button({1, 2}, {0, 20}, 0);
  game.add_button({2, 1}, {0, 40}, 0);
  // Presses on button {1, 1} and lets go at y. With buttons 20 high, 25 lands on {1, 2}, 45 on {2,
  // 1} and 300 on none; a release in another group than the press queues nothing.
  const auto drag_to = [&](int y) {
    game.point_at(50, 5);
    game.mouse(true);
    EXPECT_THAT(game.queued_in(3), IsEmpty());
    game.point_at(50, y);
    game.mouse(false);
    return game.queued_in(10);
  };
  EXPECT_THAT(drag_to(25), ElementsAre(120));
  EXPECT_THAT(drag_to(45), IsEmpty());
  EXPECT_THAT(drag_to(300), IsEmpty());
}

TEST(ButtonPass, TouchGamesIgnoreTransparencyAndAlwaysShowTheTouch) {
  for (const bool wide_texts : {false, true}) {
    InterfaceGame game({.text_utf16 = wide_texts});
    game.ask("btn_mode", {1});
    game.add_button({1, 1}, {0, 0}, button_flag::kPixelTest);
    game.add_button({2, 1}, {0, 0}, button_flag::kKeepsCell);
    game.point_at(5, 5);
    game.step();
    // Both buttons light up in the wide case because each group finds its own hover, even at one
    // shared place.
    EXPECT_EQ(game.row({1, 1}), wide_texts ? 1 : 0);
    EXPECT_EQ(game.row({2, 1}), wide_texts ? 1 : 0);
  }
}

TEST(ButtonPass, ATimedLockRunsOutUnlessThePassIsSuspended) {
  InterfaceGame game({.newer_dialect = true});
  game.ask("btn_init", {1, game.kNoName, game.kNoName});
  game.ask("btn_lock", {1, 100});
  game.add_button({1, 1}, {0, 0});
  game.ask("btn_run_skip", {1});
  // About 320 ms pass, well beyond the 100 ms of the lock, but it is the pass that ends a lock and
  // the pass is suspended.
  game.step(20);
  EXPECT_EQ(game.answer("btn_is_lock", {1}), 1);
  game.ask("btn_run_skip", {0});
  EXPECT_THAT(game.queued_by_click(50, 5), IsEmpty());  // the lock ends after the frame's hits
  EXPECT_THAT(game.queued_by_click(50, 5), ElementsAre(110));

  // A time of 0 sets no end, so the lock outlasts 100 frames. The hit set below is held meanwhile
  // and delivered after btn_unlock.
  game.ask("btn_lock", {1, 0});
  game.ask("btn_set_hit", {1, 1});
  EXPECT_THAT(game.queued_in(100), IsEmpty());
  EXPECT_EQ(game.answer("btn_is_processing", {-1}), 1);
  game.ask("btn_unlock");
  EXPECT_THAT(game.queued_in(2), ElementsAre(110));
}

TEST(ButtonPass, AScriptCanPollInsteadOfThePass) {
  InterfaceGame game({.newer_dialect = true});
  game.ask("btn_run_skip", {1});
  game.add_button({1, 1}, {0, 0});
  game.step();
  game.point_at(50, 5);
  game.mouse(true);
  // The first poll takes the press and shows the pushed row, the poll one frame later answers 1,
  // and the next answers 0, so a click is handed out once even while the mouse stays down.
  EXPECT_EQ(game.answer("btn_get_reaction", {1, 1}), 0);
  EXPECT_EQ(game.row({1, 1}), 2);
  EXPECT_THAT(game.queued_in(1), IsEmpty());
  EXPECT_EQ(game.answer("btn_get_reaction", {1, 1}), 1);
  EXPECT_EQ(game.answer("btn_get_reaction", {1, 1}), 0);
  EXPECT_EQ(game.row({1, 1}), 1);
  EXPECT_EQ(game.ask("btn_get_reaction", {16, 1}), ExtcallOutcome(Yield{}));
}

TEST(ButtonPass, TheBaseBarClosesOnlyAtItsTop) {
  InterfaceGame game;
  game.folder.write_png("main_btn_base0", gamekit::flat_image(30, 30, 0xFFFFFFFF));
  game.folder.write_png("main_btn_base1", gamekit::flat_image(30, 100, 0xFFFFFFFF));
  game.ask("btn_set", {0, 1, "MAIN_BTN_BASE0", 0, 0, 0, 0});
  game.ask("btn_set", {0, 2, "main_btn_base1", 0, 0, 0, 0});
  // A fresh InputState makes each press count as new, while base_bar_open carries over from push
  // to push.
  const auto open_after_push_at = [&](i32 y) {
    InputState input;
    input.apply_event(CursorEvent{5, static_cast<double>(y)});
    input.apply_event(MouseButtonEvent{MouseButtonEvent::kLeft, true});
    update_buttons_input(button_context(game.world()), input, false);
    return game.buttons().base_bar_open;
  };
  // Closed, the bar is 30 high, so 30 misses it and 29 opens it. Open, it is 100 high but closes
  // only in its top 40 rows, so 40 leaves it open and 39 closes it.
  EXPECT_FALSE(open_after_push_at(30));
  EXPECT_TRUE(open_after_push_at(29));
  EXPECT_TRUE(open_after_push_at(40));
  EXPECT_FALSE(open_after_push_at(39));
}

Bytes silent_wave(u32 ms) {
  const u32 size = ms * 16;  // 8 kHz, 16 bits, one channel
  const auto tag = [](std::string_view text) { return Bytes(text.begin(), text.end()); };
  // The 36 counts what follows the RIFF size field besides the samples: 4 for WAVE, 8 + 16 for the
  // format chunk and 8 for the data header.
  ByteWriter wave;
  wave.append(tag("RIFF")).write<u32>(36 + size).append(tag("WAVEfmt ")).write<u32>(16);
  wave.write<u16>(1).write<u16>(1).write<u32>(8000).write<u32>(16000).write<u16>(2).write<u16>(16);
  wave.append(tag("data")).write<u32>(size).zeros(size);
  return wave.bytes();
}

TEST(ButtonSounds, AClickWaitsForItsSoundAndQuickHoversOverlap) {
  InterfaceGame game({.newer_dialect = true});
  game.folder.write("beep.wav", silent_wave(300));
  game.add_button({1, 1}, {0, 0});
  game.add_button({1, 2}, {0, 20}, button_flag::kOnPush | button_flag::kSilent);
  AudioBackend& audio = game.world().audio;
  audio.open_output(std::make_unique<VirtualOutput>());
  const size_t free_slots = audio.free_slot_count(sound_group::kButton);
  game.ask("btn_init", {1, "beep", "beep"});
  EXPECT_EQ(audio.free_slot_count(sound_group::kButton), free_slots - 6);

  // The pointer enters button 1 twice, two frames apart, so both 300 ms voices still play at the
  // end. Button 2 is silent and adds none.
  for (const int y : {5, 25, 5, 25, 25}) {
    game.point_at(50, y);
    game.step();
  }
  EXPECT_EQ(std::ranges::count_if(game.buttons().button_sounds.at(1).hover_voices,
                                  [&](auto voice) { return *audio.slot_playback_state(voice); }),
            2);
  EXPECT_THAT(game.queued_by_click(50, 25), ElementsAre(120));

  game.click(50, 5);
  // 16 frames are about 256 ms, short of the 300 ms sound; the six after them carry the wait past
  // its end.
  EXPECT_THAT(game.queued_in(16), IsEmpty());
  EXPECT_THAT(game.queued_in(6), ElementsAre(110));

  game.ask("btn_uninit", {1});
  EXPECT_EQ(audio.free_slot_count(sound_group::kButton), free_slots);
}

TEST(Shortcuts, EachSlotHasItsInput) {
  const std::pair<u32, EngineInput> cases[] = {
      {0, MouseButtonEvent{MouseButtonEvent::kRight, true}},
      {1, WheelEvent{1}},
      {2, WheelEvent{-1}},
      {3, MouseButtonEvent{MouseButtonEvent::kLeft, true}},
      {4, KeyEvent{"F1", true}},
      {15, KeyEvent{"F12", true}},
      {16, KeyEvent{"Escape", true}},
      {17, KeyEvent{"ArrowUp", true}},
      {20, KeyEvent{"ArrowRight", true}},
  };
  for (const auto& [slot, event] : cases) {
    InterfaceGame game;
    // F1 to F12 fill slots 4 to 15. The points of -1 and 32, which are 99 and 1, must not turn up
    // in the queue.
    for (i32 n = -1; n <= 20; ++n) game.ask("system_btn_set", {n, 100 + n, 0});
    game.ask("system_btn_set", {32, 1, 0});
    game.send(event);
    EXPECT_THAT(game.queued_in(40), ElementsAre(100 + slot));
  }
}

TEST(Shortcuts, GiveWayToButtonsHeldKeysAndEmptySlots) {
  InterfaceGame game;
  game.ask("system_btn_set", {3, 3, 0});
  game.ask("system_btn_set", {8, 8, 0});
  game.add_button({1, 1}, {0, 0}, 0);
  // The button queues nothing with flags of 0, yet it still keeps the click from slot 3.
  EXPECT_THAT(game.queued_by_click(50, 5), IsEmpty());
  EXPECT_THAT(game.queued_by_click(500, 5), ElementsAre(3));

  game.send(KeyEvent{"F3", true});
  game.step();
  // F3 has no point of its own, but while it is held the press of F5, slot 8, is not delivered,
  // nor is it made up for after the release.
  game.press("F5");
  game.send(KeyEvent{"F3", false});
  EXPECT_THAT(game.queued_in(1), IsEmpty());

  game.ask("system_btn_set", {22, 22, 0});
  EXPECT_THAT(game.queued_in(8), ElementsAre(22, 22));  // unprompted, every 50 ms
  game.ask("system_btn_enable", {21, 1});
  EXPECT_THAT(game.queued_in(8), IsEmpty());
  game.ask("system_btn_enable", {0xFFFF, 0});
  EXPECT_THAT(game.queued_by_click(500, 5), IsEmpty());
  game.ask("system_btn_release");
  EXPECT_THAT(game.buttons().system_buttons, IsEmpty());
}

TEST(Shortcuts, NewerGamesUseTheReleaseAndRepeatTheCursorKeys) {
  InterfaceGame game({.newer_dialect = true});
  game.ask("btn_mode", {1});
  game.ask("system_btn_set", {0, 7, 0});
  game.ask("system_btn_set", {18, 18, key_bit::kDown});
  game.mouse(true, MouseButtonEvent::kRight);
  EXPECT_THAT(game.queued_in(3), IsEmpty());
  game.mouse(false, MouseButtonEvent::kRight);
  EXPECT_THAT(game.queued_in(5), ElementsAre(7));
  game.send(KeyEvent{"ArrowDown", true});
  // The key stays down for about 0.6 s, so one press accounts for all three points.
  EXPECT_THAT(game.queued_in(38), ElementsAre(18, 18, 18));
}

TEST(InputCalls, MasksAndClearingHideKeysFromAllButTheAsyncQuery) {
  InterfaceGame game;
  game.ask("key_canncel", {0, 0});
  game.send(KeyEvent{"Control", true});
  game.step(2);
  EXPECT_EQ(game.world().skip_word(), skip_bit::kCtrlHeld);
  game.mouse(true);
  EXPECT_EQ(game.answer("get_push_key"), 0x800000);
  EXPECT_EQ(game.answer("get_on_key"), 0x8);

  game.ask("key_canncel", {0x800008, 0});
  // Lifting the mask does not bring the keys back at once: both queries below still see nothing,
  // and the held keys return only after further frames.
  game.ask("key_canncel", {0, 0});
  EXPECT_EQ(game.answer("get_push_key"), 0);
  EXPECT_EQ(game.world().skip_word(), 0);
  game.step(2);
  EXPECT_EQ(game.answer("get_on_key"), 0x800008);

  game.ask("input_clear");
  EXPECT_EQ(game.answer("get_on_key"), 0);
  EXPECT_EQ(game.answer("get_async_key", {0x11}), 1);
  // 0x111 ends in the same byte as 0x11, the code for Control, so a 0 here shows that the code is
  // not cut down to a byte.
  EXPECT_EQ(game.answer("get_async_key", {0x111}), 0);
  game.step();
  EXPECT_EQ(game.world().skip_word(), 0);
  game.mouse(false);
  EXPECT_EQ(game.answer("get_pull_key"), 0x800000);
}

}  // namespace
}  // namespace tova::test
