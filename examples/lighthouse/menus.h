// The sample's interface: the title menu, the bar under the message window, the backlog, and the
// save and load screens. As in the real games, all of it is script.
#pragma once

#include "director.h"
#include "menu_art.h"

namespace tova::sample {

class Menus {
 public:
  explicit Menus(ScriptBuilder& script) : s_(script), director_(script) {}

  void set_up();               // once, at the start of the script
  void title_menu();           // falls through when the player starts a new game
  void open_message_window();  // with its bar
  void write_subroutines();    // once, where the script never falls through

 private:
  void button(int group, int index, const char* name, ButtonSize size, int x, int y, Point point);
  void menu_button(int answer, const char* name, ButtonSize size, int x, int y);
  void await_answer(const ScriptBuilder::Body& each_frame = [] {});
  void screen(const char* heading, const ScriptBuilder::Body& body);
  void slot_screen(const char* heading, const std::function<void(int)>& use_slot);
  void backlog_screen();
  void toggle(Point point, const char* getter, const char* setter);

  ScriptBuilder& s_;
  Director director_;
  std::map<int, Point> answers_;  // for each answer, the subroutine that gives it
  Point auto_ = s_.point(), skip_ = s_.point(), backlog_ = s_.point();
  Point save_ = s_.point(), load_ = s_.point(), wheel_up_ = s_.point();
};

}  // namespace tova::sample
