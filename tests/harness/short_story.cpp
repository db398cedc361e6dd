/*
 * Writes the images of a small story and builds its script on construction. The main flow passes
 * two lines, two choices and three more lines, then idles. The handlers for the button, the knob
 * and the backlog stand behind that idle and are entered through the points registered at the top.
 * They keep to variables 1 and 2, and the lines to 3 and 4.
 */
#include "harness/short_story.h"

#include "gamekit/read_on.h"
#include "harness/script_reports.h"
#include "script/string_bank.h"

namespace tova::test {
namespace {

using gamekit::kNextFrame;
using gamekit::Point;
using gamekit::ScriptBuilder;
using gamekit::var;

constexpr CallId kHistoryBegin{call_group::kHistory, 1};
// Pure green, which `shows_backlog` looks for: change both together, and keep it out of the
// images.
constexpr u32 kBacklogInk = 0x00FF00;

void say(ScriptBuilder& s, int number) {
  gamekit::read_on_while_ctrl_held(s, {var(3), var(4)}, [&] {
    s.call("text", {0, fmt::format("■{}", number), kEmptyString, kEmptyString});
  });
  report(s, number);
}

// With 10 as `first_report`, "Stay" reports 10 and jumps over the other branch, while "Go" reports
// 11 and falls through to `after`.
void choose(ScriptBuilder& s, int first_report) {
  const Point first = s.point();
  const Point second = s.point();
  const Point after = s.point();
  s.call("select", {0});
  s.call("select_set", {0, 3, 200, 200, first, "Stay"});  // scripts count 1280 across
  // The row comes before the column: 360 and 200 shrink to a quarter on a screen 320 wide, which
  // puts "Go" at (50, 90).
  s.call("select_set", {0, 3, 360, 200, second, "Go"});
  s.call("select_commit");
  s.place(first);
  report(s, first_report);
  s.jump(after);
  s.place(second);
  report(s, first_report + 1);
  s.place(after);
}

void drag_knob(ScriptBuilder& s) {
  s.call("btn_slider_begin", {1, 2});
  const Point again = s.here();
  s.mov(var(1), s.call("btn_slider_get", {0, 0, 200, 1, 2}));
  s.call(kNextFrame);
  s.jump_unless(s.call("btn_slide_end", {1, 2}), again);
  report(s, var(1));
  s.ret();
}

void read_backlog(ScriptBuilder& s) {
  constexpr int kEscapeSlot = 16;
  const Point close = s.point();
  s.call("system_btn_set", {0, close, kEscapeSlot});
  s.call(kHistoryBegin);
  // Cleared on each opening, since the handler at `close` leaves a 1 here that would end the next
  // visit after one frame.
  s.mov(var(2), 0);
  const Point again = s.here();
  s.call(kNextFrame);
  s.jump_unless(var(2), again);
  s.call("history_end");
  report(s, ShortStory::kBacklogClosed);
  s.ret();
  s.place(close);
  s.mov(var(2), 1);
  s.ret();
}

}  // namespace

ShortStory::ShortStory() {
  folder.write("SYSTEM.INI", "[graphics]\ndef_cg_width=320\ndef_cg_height=180\n");
  // Three bands of 20 rows: row 25 gives 25 / 20 = 1 and so `kHovered`, the bands above and below
  // it `kIdle`.
  folder.write_png("button", gamekit::paint_image(60, 60, [](u32, u32 y) {
                     return y / 20 == 1 ? 0xFF00FFFF : 0xFF0000FF;
                   }));
  folder.write_png("track", gamekit::flat_image(220, 20, 0xFF808080));
  folder.write_png("knob", gamekit::flat_image(20, 20, 0xFFFF00FF));
  folder.write_png("option", gamekit::flat_image(200, 30, 0xFFFFFFFF));

  constexpr int kWheelUpSlot = 1;
  ScriptBuilder& s = script;
  const Point clicked = s.point();
  const Point dragged = s.point();
  const Point backlog = s.point();
  s.call("text_init", {0, 0, 0, 0, 100, 600, 100, 20});
  s.call("history_init_0x_0x", {kBacklogInk, kBacklogInk, 0, 0, 0, 0, 0, 0, 10});
  s.call("history_set_rect", {140, 320, 40, 0});
  s.call("select_init", {0, 0xFF0000, 0xFFFFFF, "option"});
  s.call("system_btn_set", {0, backlog, kWheelUpSlot});
  s.call("btn_set", {1, 0, 0, clicked, "button", 1, 1});
  s.call("btn_set_rect", {20, 60, 20, 60, 1, 1});
  s.call("btn_set_pos", {10, 250, 1, 1});
  s.call("btn_set", {1, 0, 0, dragged, "track", 0, 2});
  s.call("btn_set", {1, 0, 0, dragged, "knob", 1, 2});
  s.call("btn_set_pos", {10, 10, -1, 2});

  for (const int line : {1, 2}) say(s, line);
  for (const int first_report : {10, 20}) choose(s, first_report);
  for (const int line : {3, 4, 5}) say(s, line);
  // Without this the story would run on into the button's handler.
  s.idle();

  s.place(clicked);
  report(s, kButton);
  s.ret();
  s.place(dragged);
  drag_knob(s);
  s.place(backlog);
  read_backlog(s);
}

bool ShortStory::shows_backlog(const RgbaImage& screen) {
  for (u32 y = 0; y < screen.height; ++y) {
    for (u32 x = 0; x < screen.width; ++x) {
      if (rgba_at(screen, x, y) == Rgba{0, 255, 0, 255}) return true;
    }
  }
  return false;
}

}  // namespace tova::test
