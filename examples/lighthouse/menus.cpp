#include "menus.h"

#include "script/string_bank.h"

namespace tova::sample {
namespace {

using gamekit::var;

// A menu is a loop that waits until a button's subroutine has stored an answer.
constexpr Operand kAnswer = var(1);
constexpr Operand kInScreen = var(2);
constexpr Operand kScratch = var(3);
enum Answer { kStart = 1, kContinue, kQuit, kBack, kOlder, kNewer, kFirstSlot };
constexpr int kSlots = 6;

enum Group { kBar = 0, kMenu = 1 };
enum Shortcut { kRightButton = 0, kWheelUp = 1, kWheelDown = 2, kEscape = 16 };

constexpr CallId kHistoryBegin{call_group::kHistory, 1};
constexpr CallId kHistorySetPos{call_group::kHistory, 4};
constexpr CallId kHistoryPos{call_group::kHistory, 7};
constexpr CallId kHistoryMaxPos{call_group::kHistory, 8};

}  // namespace

void Menus::set_up() {
  for (int answer = kStart; answer < kFirstSlot + kSlots; ++answer) answers_[answer] = s_.point();

  s_.call("qel_time_ms");  // marks the game as one of the generation that reads PNG files
  s_.call("set_font_color", {0x101020, 0xFFF6E6});
  s_.call("set_font_effect", {2});
  s_.call("text_set_speed", {30});
  s_.call({call_group::kSystem, 4}, {60});  // the auto mode's time
  s_.call("save_set_thumbnail_size", {144, 256});
  s_.call("save_set_font_size", {20});
  s_.call("system_btn_set", {0, wheel_up_, +kWheelUp});
  // A save holds the backlog's lines but not its window, which a game continued in a new run needs
  // before it loads.
  s_.call("history_init_0x_0x", {0xFFD27A, 0xFFF6E6, 16, 0, 0, 36, 40, 0, 10});
  s_.call("history_set_rect", {630, 1180, 90, 120});
}

void Menus::button(int group, int index, const char* name, ButtonSize size, int x, int y,
                   Point point) {
  s_.call("btn_set", {1, 0, 0, point, fmt::format("{}.png", name), index, group});
  s_.call("btn_set_rect", {size.height, size.width, size.height, size.width, index, group});
  s_.call("btn_set_pos", {y, x, index, group});
}

void Menus::menu_button(int answer, const char* name, ButtonSize size, int x, int y) {
  button(kMenu, answer, name, size, x, y, answers_.at(answer));
}

void Menus::await_answer(const ScriptBuilder::Body& each_frame) {
  s_.mov(kAnswer, 0);
  const Point again = s_.here();
  each_frame();
  director_.next_frame();
  s_.jump_unless(kAnswer, again);
}

void Menus::title_menu() {
  s_.call("text_uninit");
  s_.call("skip_set", {0});
  s_.call("auto_set", {0});
  s_.call("btn_uninit", {-1});
  s_.call("sp_cls", {-1});
  director_.next_frame();  // the screen that the title fades in from, at the start too
  director_.show(slot::kBackground, "dusk");
  director_.show(slot::kTitle, "title", 60, 90);
  director_.music("tide");
  director_.transition(kFade, 800);

  const Point menu = s_.here();
  s_.call("btn_init", {kEmptyString, "tick", +kMenu});
  menu_button(kStart, "Start", kMenuButton, 520, 470);
  menu_button(kContinue, "Continue", kMenuButton, 520, 536);
  menu_button(kQuit, "Quit", kMenuButton, 520, 602);
  await_answer();
  s_.call("btn_uninit", {+kMenu});
  s_.when_equal(kAnswer, +kQuit, [&] {
    director_.keep_system_data();
    s_.end();
  });
  s_.when_equal(kAnswer, +kContinue, [&] {
    s_.gosub(load_);
    s_.jump(menu);
  });
}

void Menus::open_message_window() {
  s_.call("text_init", {8, 520, 152, 0, 970, 580, 152, 28});
  s_.call("text_set_base", {0, 0, 0, "window.png"});
  s_.call("text_window_set_alpha", {0, 255});
  s_.call("history_clear");

  s_.call("btn_init", {kEmptyString, "tick", +kBar});
  int index = 0;
  for (const auto& [name, point] : {std::pair{"AUTO", auto_},
                                    {"SKIP", skip_},
                                    {"LOG", backlog_},
                                    {"SAVE", save_},
                                    {"LOAD", load_}}) {
    button(kBar, index, name, kBarButton, 700 + index * 90, 530, point);
    ++index;
  }
}

// A subroutine that covers the story until `body` ends. A second button of the bar, clicked in the
// frame that hands the first one's subroutine to the script, runs while that screen waits: it opens
// nothing, as another screen would take the first one's buttons and leave it with no way back.
void Menus::screen(const char* heading, const ScriptBuilder::Body& body) {
  s_.when(kInScreen, [&] { s_.ret(); });
  s_.mov(kInScreen, 1);
  s_.call("skip_set", {0});
  s_.call("text_hide", {0});
  director_.show(slot::kShade, "#E60B1026");
  s_.call("sptext", {0, 40, 120, fmt::format("<s36>{}", heading), slot::kHeading});
  s_.call("btn_init", {kEmptyString, "tick", +kMenu});
  menu_button(kBack, "Back", kMenuButton, 520, 644);
  for (const int key : {kRightButton, kEscape})
    s_.call("system_btn_set", {0, answers_[kBack], key});
  s_.call("system_btn_set", {0, answers_[kNewer], +kWheelDown});
  body();
  for (const int key : {kRightButton, kEscape, kWheelDown}) s_.call("system_btn_release", {key});
  s_.call("btn_uninit", {+kMenu});
  s_.call("sp_cls_ex", {4, slot::kShade});
  s_.mov(kInScreen, 0);
  s_.ret();
}

void Menus::slot_screen(const char* heading, const std::function<void(int)>& use_slot) {
  screen(heading, [&] {
    const Point draw = s_.here();
    for (int n = 0; n < kSlots; ++n) {
      const int x = 192 + n % 3 * 312;
      const int y = 140 + n / 3 * 240;
      menu_button(kFirstSlot + n, "slot", kSlotButton, x, y);
      s_.call("thumbnail_set", {y + 8, x + 8, n, slot::kThumbnails});
      s_.call("savedaydraw", {0, y + 164, x + 12, n, slot::kThumbnails});
      s_.call("savetimedraw", {2, y + 164, x + 200, n, slot::kThumbnails});
    }
    const Point done = s_.point();
    await_answer();
    s_.when_equal(kAnswer, +kBack, [&] { s_.jump(done); });
    for (int n = 0; n < kSlots; ++n) s_.when_equal(kAnswer, kFirstSlot + n, [&] { use_slot(n); });
    s_.jump(draw);
    s_.place(done);
  });
}

void Menus::backlog_screen() {
  screen("Backlog", [&] {
    const Point done = s_.point();
    s_.call(kHistoryBegin);
    s_.forever([&] {
      await_answer([&] { s_.call({call_group::kHistory, 6}); });
      s_.when_equal(kAnswer, +kBack, [&] { s_.jump(done); });
      s_.mov(kScratch, s_.call(kHistoryPos));
      s_.when_equal(kAnswer, +kNewer, [&] {
        s_.jump_unless(kScratch, done);
        s_.op(Opcode::Sub, kScratch, 1);
      });
      s_.when_equal(kAnswer, +kOlder, [&] {
        const Operand more = s_.call(kHistoryMaxPos);
        s_.op(Opcode::Gt, more, kScratch);
        s_.op(Opcode::Add, kScratch, more);
      });
      s_.call(kHistorySetPos, {kScratch});
    });
    s_.place(done);
    s_.call("history_end");
  });
}

void Menus::toggle(Point point, const char* getter, const char* setter) {
  s_.place(point);
  const Operand on = s_.call(getter);
  s_.op(Opcode::Eq, on, 0);
  s_.call(setter, {on});
  s_.ret();
}

void Menus::write_subroutines() {
  for (const auto& [answer, point] : answers_) {
    s_.place(point);
    s_.mov(kAnswer, answer);
    s_.ret();
  }
  toggle(auto_, "auto_is", "auto_set");
  toggle(skip_, "skip_is", "skip_set");

  s_.place(wheel_up_);
  s_.when(kInScreen, [&] { s_.jump(answers_[kOlder]); });
  s_.when(s_.call("is_text_visible"), [&] { s_.jump(backlog_); });
  s_.ret();

  s_.place(backlog_);
  backlog_screen();
  s_.place(save_);
  slot_screen("Save", [&](int n) {
    s_.call("save", {1, n});
    director_.keep_system_data();
  });
  s_.place(load_);
  // A load that works goes on in the story; one that comes back found nothing there to read.
  slot_screen("Load", [&](int n) {
    s_.when(s_.call("is_save", {n}), [&] {
      s_.call("load", {n});
      s_.call("sptext", {0, 596, 192, "<s28>This save cannot be read.", slot::kNotice});
    });
  });
}

}  // namespace tova::sample
