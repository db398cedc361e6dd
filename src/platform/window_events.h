// Turns what happens to the window into the engine's input.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "platform/viewport.h"
#include "ui/input/engine_input.h"

union SDL_Event;

namespace tova {

struct WindowNews {
  std::vector<EngineInput> inputs;
  bool closed = false;
  bool exposed = false;              // what was drawn may be gone
  bool toggles_full_screen = false;  // Alt+Enter
};

class WindowEvents {
 public:
  // All that has happened since the last call. The first call reports the size.
  WindowNews poll(const Viewport& cursor_viewport);

  // Whether the window has been closed since the last poll, which finds it still: a look in the
  // middle of a frame, which takes no event.
  static bool close_is_pending();

 private:
  void translate(const SDL_Event& event, WindowNews& news);
  void translate_key(const SDL_Event& event, WindowNews& news);
  void translate_button(const SDL_Event& event, WindowNews& news);
  void translate_window_change(const SDL_Event& event, WindowNews& news);
  void release_everything(WindowNews& news);
  CursorEvent cursor_at(int x, int y) const;

  Viewport viewport_;
  std::map<int, std::string> held_keys_;  // by position, as the layout may change meanwhile
  std::set<u16> held_buttons_;
};

}  // namespace tova
