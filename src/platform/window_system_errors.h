// What the window system says of the OpenGL set-up. Xlib tells of a request that it refused some
// time after the call that made it, and its own answer is to end the process: a GLX that cannot
// make a context for the window (a driver that will not load, an indirect display) would end the
// game before the software presenter could take over. While this lives, such a refusal is kept,
// to be read by `check`, and ends nothing. Elsewhere it has nothing to do.
#pragma once

#include "base/result.h"

struct SDL_Window;

namespace tova {

class WindowSystemErrors {
 public:
  // Once the window system has started.
  WindowSystemErrors();
  ~WindowSystemErrors();
  WindowSystemErrors(const WindowSystemErrors&) = delete;
  WindowSystemErrors& operator=(const WindowSystemErrors&) = delete;

  // Fails when the window system has refused a request made since this was made, or since the
  // last `check`. The window's display must be the one that all checks name.
  Result<> check(SDL_Window* window);

 private:
  struct Xlib;
  Xlib* xlib_ = nullptr;  // none where the window system is not X
};

}  // namespace tova
