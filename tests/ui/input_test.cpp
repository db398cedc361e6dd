/*
 * Feeds window events into an input state by hand and checks the words that come out. Events add
 * up within a frame; finish_frame then drops the edges and keeps what is held, so the order of
 * those calls decides the results. Time and screen size are passed in as plain numbers, so nothing
 * waits or needs a window. The last test follows the skip flags instead, from input bits to the
 * answers for lines and movies.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui/input/input_control.h"

namespace tova {
namespace {

using namespace key_bit;

// The bit and the virtual key are separate answers: "a" has no bit and still sets 'A', while "F13"
// and lower-case "enter" give neither.
TEST(Input, KeyNamesGiveTheirBitAndVirtualKey) {
  const struct {
    const char* name;
    u32 bit;
    int virtual_key;  // 0 when the name means nothing
  } cases[] = {
      {" ", 0x2, 0x20},
      {"NumpadEnter", 0x4, 0x0D},
      {"RightCtrl", 0x8, 0x11},
      {"AltLeft", 0x20, 0x12},
      {"ArrowRight", 0x400, 0x27},
      {"F1", 0x800, 0x70},
      {"F10", 0x100000, 0x79},
      {"F12", 0x400000, 0x7B},
      {"y", 0x4000000, 0x59},
      {"KeyC", 1U << 30, 'C'},
      {"a", 0, 'A'},
      {"KeyA", 0, 'A'},
      {"Digit7", 0, '7'},
      {"KeyAB", 0, 0},
      {"Key", 0, 0},
      {"F13", 0, 0},
      {"enter", 0, 0},
      {"", 0, 0},
  };
  for (const auto& [name, bit, virtual_key] : cases) {
    InputState input;
    input.apply_event(KeyEvent{name, true});
    EXPECT_EQ(input.key_push, bit) << name;
    EXPECT_EQ(input.vk_down.count(), virtual_key ? 1U : 0U) << name;
    // A name without meaning reads slot 0 here, so it must not have been entered as key 0.
    EXPECT_EQ(input.vk_down[virtual_key], virtual_key != 0) << name;
  }
}

TEST(Input, AnEdgeLastsOneFrame) {
  InputState input;
  input.apply_event(KeyEvent{"Space", true});
  input.apply_event(KeyEvent{"Space", false});
  input.apply_event(KeyEvent{"Escape", false});
  input.apply_event(MouseButtonEvent{MouseButtonEvent::kRight, true});
  input.apply_event(MouseButtonEvent{3, true});
  // Press and release in one frame leave both edges and nothing held. Escape's release had no
  // press, and mouse button 3 is passed over.
  EXPECT_EQ(input.key_push, kSpace | kMouseRight);
  EXPECT_EQ(input.key_pull, kSpace);
  EXPECT_EQ(input.key_on, 0U);

  finish_frame(input);
  input.apply_event(MouseButtonEvent{MouseButtonEvent::kRight, true});
  EXPECT_EQ(input.key_push | input.key_pull, 0U);
  EXPECT_EQ(input.key_on, kMouseRight);
}

TEST(Input, OnlyAVerticalTurnMovesTheWheel) {
  // Just the sign counts, turned round: -3 gives 1 and 0.1 gives -1.
  for (const auto& [delta, wheel] :
       {std::pair{-3.f, 1.f}, {0.1f, -1.f}, {0.f, 0.f}, {std::nanf(""), 0.f}}) {
    InputState input;
    input.apply_event(WheelEvent{delta});
    EXPECT_EQ(input.wheel, wheel) << delta;
  }
}

TEST(Input, TheCursorIsScaledFromTheWindow) {
  InputState input;
  input.apply_event(ResizeEvent{640, 1440});
  update_frame_geometry(input, 1280, 720);
  const auto at = [&](double x, double y) {
    input.apply_event(CursorEvent{x, y});
    return std::pair(input.cursor_x, input.cursor_y);
  };
  // The scale is 1280 / 640 = 2 across and 720 / 1440 = 0.5 down. So 640 lands on 1280, one past
  // the last column, and gives -1; 101 gives 50.5, cut to 50.
  EXPECT_EQ(at(640, -10), std::pair(-1, -5));
  EXPECT_EQ(at(-1e30, std::nan("")), std::pair(-1, 0));
  EXPECT_EQ(at(100, 101), std::pair(200, 50));

  input.apply_event(ResizeEvent{1280, 720});
  update_frame_geometry(input, 1280, 720);
  // No cursor event came since, so the window position itself must be kept: the scaled 200, 50 has
  // lost the odd 101.
  EXPECT_EQ(input.cursor(), (Vec2i{100, 101}));
}

TEST(Input, AHeldKeyRepeatsAfterHalfASecondEvenAcrossTheClocksWrap) {
  InputState input;
  // The clock wraps 256 ms in: start + 500 is 244, and an unsigned difference still gives 500. The
  // repeat needs more than 500.
  const u32 start = 0xFFFFFF00;
  const auto repeat_at = [&](u32 ms) {
    update_repeat(input, start + ms);
    const u32 word = input.key_repeat;
    finish_frame(input);
    return word;
  };
  input.apply_event(KeyEvent{"Space", true});
  EXPECT_EQ(repeat_at(0), 0U);
  EXPECT_EQ(repeat_at(500), 0U);
  EXPECT_EQ(repeat_at(501), kSpace);
  EXPECT_EQ(repeat_at(502), kSpace);
  input.apply_event(KeyEvent{"Space", false});
  EXPECT_EQ(repeat_at(503), 0U);
}

TEST(Input, AMaskLiftedWithinASliceStillHidesTheNextFrame) {
  InputControl control{.key_mask_acc = kEnter, .extended_mask_acc = kHideWheel};
  InputState input;
  input.apply_event(KeyEvent{"Enter", true});
  input.apply_event(WheelEvent{-1});
  mask_input_state(control, input);
  EXPECT_FALSE(input.advances());

  finish_frame(input);
  mask_input_state(control, input);
  // Enter is still held, so it shows again only if the first call used up the accumulated mask.
  EXPECT_TRUE(input.is_on(kEnter));
}

// Each reader of the skip state asks its own question; these are the cases where the answers part.
TEST(Input, LinesAndMoviesAskDifferentQuestionsOfTheSkipState) {
  using namespace skip_bit;
  const SkipState read{.current_line_read = true};
  const SkipState skip_read{.text_skip_enabled = true, .current_line_read = true};
  const SkipState skip_unread{.text_skip_enabled = true};
  const SkipState skip_gate{.text_skip_enabled = true, .skip_gate = 1};
  const SkipState scene_read{.scene_skip = true, .current_line_read = true};
  const SkipState scene_unread{.scene_skip = true};
  const struct {
    const char* what;
    SkipState skip;
    bool history_skip, ctrl_held;
    i32 word;
    bool passes_line, hurries_line, skips_movie, skips_movie_when_calling_time;
  } cases[] = {
      {"nothing", read, false, false, 0, false, false, false, false},
      {"skip mode, read line", skip_read, false, false, kSkipMode, true, true, false, false},
      // Skip mode is in the input's part, so effects hurry while the unread line waits.
      {"skip mode, unread line", skip_unread, false, false, kSkipMode, false, false, false, false},
      {"skip mode, open gate", skip_gate, false, false, kSkipMode, true, true, false, false},
      {"scene skip, read line", scene_read, false, false, -1, true, true, true, true},
      // The input's part still carries the scene skip, so movies pass while the line waits.
      {"scene skip, unread line", scene_unread, false, false, -1, false, false, true, true},
      {"history skip", {}, true, false, ~kSceneSkip, true, true, false, true},
      {"Ctrl", read, false, true, kCtrlHeld, false, true, false, false},
  };
  for (const auto& c : cases) {
    SkipState skip = c.skip;
    const i32 input_bits = skip.text_skip_enabled ? kSkipMode : 0;
    // Must be stored before the flags are asked for: ctrl_held reaches skip_mode_flags through
    // this word alone.
    skip.skip_key_word = skip_key_word_from_input(skip, c.history_skip, false,
                                                  input_bits | (c.ctrl_held ? kCtrlHeld : 0));
    const i32 word = skip_mode_flags(skip, c.history_skip, false);
    EXPECT_EQ(word, c.word) << c.what;
    EXPECT_EQ(skips_line_by_mode(skip, c.history_skip), c.passes_line) << c.what;
    EXPECT_EQ(hurries_line(skip, c.history_skip, c.ctrl_held), c.hurries_line) << c.what;
    // History skip gives ~kSceneSkip, which lacks just the scene skip's bit: too little for a
    // plain movie, enough for one calling time.
    EXPECT_EQ(skips_movie(word, false), c.skips_movie) << c.what;
    EXPECT_EQ(skips_movie(word, true), c.skips_movie_when_calling_time) << c.what;
  }
}

}  // namespace
}  // namespace tova
