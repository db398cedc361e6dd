#include "director.h"

#include "gamekit/read_on.h"
#include "script/string_bank.h"

namespace tova::sample {
namespace {

// The menus keep theirs in the variables before these.
constexpr gamekit::CtrlReadOn kCtrlReadOn{gamekit::var(4), gamekit::var(5)};

}  // namespace

void Director::show(int slot, const char* picture, int x, int y) {
  s_.call("sp_set_ex", {0, y, x, slot, picture});
}

void Director::next_frame() { s_.call(gamekit::kNextFrame); }

// Called in the slice that changed the stage: the fade starts from the last frame shown, and a
// frame shown in between would already hold the new picture.
void Director::transition(Transition kind, int ms) {
  s_.call({call_group::kRun, 0}, {0, ms, static_cast<int>(kind)});
}

void Director::hop(int slot) {
  s_.call("action_position_decelerate", {140, 0, -30, 0, slot, 0});
  s_.call("action_position_accelerate", {140, 0, 30, 0, slot, 0});
  s_.call("action_sync_run", {280, -1});
  s_.call("action_clear", {-1});
}

void Director::scene(const char* background, Transition kind, int ms) {
  s_.call("text_hide", {0});
  s_.call("sp_cls", {-1});
  show(slot::kBackground, background);
  transition(kind, ms);
}

void Director::say(const std::string& name, const std::string& line) {
  s_.call("savepoint", {0});
  // A save made while the line waits holds that wait, so a load shows the line waiting to be read.
  gamekit::read_on_while_ctrl_held(s_, kCtrlReadOn, [&] {
    s_.call("text", {0, line, name.empty() ? kEmptyString : s_.text(name), kEmptyString});
  });
}

void Director::keep_system_data() { s_.call("savesystemdata"); }

void Director::choose(const std::vector<Option>& options) {
  constexpr int kShownAndEnabled = 3;
  keep_system_data();
  s_.call("skip_set", {0});
  s_.call("select_init", {0x808080, 0xFFD27A, 0xFFFFFF, "plate.png"});
  s_.call("select", {0});
  int y = 380;
  for (const Option& option : options) {
    s_.call("select_set", {0, kShownAndEnabled, y, 320, option.leads_to, option.text});
    y += 76;
  }
  s_.call("select_commit");
}

void Director::music(const char* name) {
  constexpr int kLoopAndFadeIn = 5;
  s_.call("bgm_play", {0, 0, 0, 250, kLoopAndFadeIn, name, 0});
}

void Director::stop_music() { s_.call("bgm_stop", {1500, 0}); }

void Director::sound(const char* name) { s_.call({call_group::kSe, 2}, {100, 0, 0, name, 0}); }

void Director::movie(const char* name) {
  s_.call("text_hide", {0});
  s_.call("movie_play", {0, name});
}

}  // namespace tova::sample
