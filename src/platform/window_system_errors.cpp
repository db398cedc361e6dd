#include "platform/window_system_errors.h"

#if defined(_WIN32)

namespace tova {

struct WindowSystemErrors::Xlib {};

WindowSystemErrors::WindowSystemErrors() = default;

WindowSystemErrors::~WindowSystemErrors() = default;

Result<> WindowSystemErrors::check(SDL_Window* /*window*/) { return {}; }

}  // namespace tova

#else

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <optional>
#include <string>

namespace tova {
namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

// An error handler can reach nothing else. Xlib calls it on the thread that made the request,
// which is the main one, the only one that draws.
std::optional<XErrorEvent> refused;

int keep_refusal(Display* /*display*/, XErrorEvent* error) {
  if (!refused) refused = *error;
  return 0;
}

// A function of a library that SDL has loaded already, or null.
template <typename Function>
Function loaded_function(const char* library, const char* name) {
  void* const handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return nullptr;
  auto* const function = reinterpret_cast<Function>(dlsym(handle, name));
  dlclose(handle);  // SDL holds it still
  return function;
}

Display* display_of(SDL_Window* window) {
  const auto window_info =
      loaded_function<decltype(&SDL_GetWindowWMInfo)>("libSDL2-2.0.so.0", "SDL_GetWindowWMInfo");
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window_info || !window_info(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  return info.info.x11.display;
}

}  // namespace

struct WindowSystemErrors::Xlib {
  decltype(&XSync) sync = nullptr;
  decltype(&XSetErrorHandler) set_error_handler = nullptr;
  decltype(&XGetErrorText) error_text = nullptr;
  ErrorHandler previous = nullptr;
  Display* display = nullptr;  // known from the first check on
};

WindowSystemErrors::WindowSystemErrors() {
  constexpr const char* kLibrary = "libX11.so.6";
  Xlib xlib{loaded_function<decltype(&XSync)>(kLibrary, "XSync"),
            loaded_function<decltype(&XSetErrorHandler)>(kLibrary, "XSetErrorHandler"),
            loaded_function<decltype(&XGetErrorText)>(kLibrary, "XGetErrorText")};
  if (!xlib.sync || !xlib.set_error_handler || !xlib.error_text) return;
  refused.reset();
  xlib.previous = xlib.set_error_handler(keep_refusal);
  xlib_ = new Xlib(xlib);
}

// SDL's own handler, which this one stood in for, ends the process.
WindowSystemErrors::~WindowSystemErrors() {
  if (!xlib_) return;
  if (xlib_->display) xlib_->sync(xlib_->display, False);
  xlib_->set_error_handler(xlib_->previous);
  refused.reset();
  delete xlib_;
}

Result<> WindowSystemErrors::check(SDL_Window* window) {
  if (!xlib_) return {};
  if (!xlib_->display) xlib_->display = display_of(window);
  if (xlib_->display) xlib_->sync(xlib_->display, False);
  if (!refused) return {};
  const XErrorEvent error = *std::exchange(refused, std::nullopt);
  std::string text(256, '\0');
  if (xlib_->display) {
    xlib_->error_text(xlib_->display, error.error_code, text.data(), static_cast<int>(text.size()));
  }
  text.resize(text.find('\0'));
  return fail("the X display refused request {}.{}: {}", error.request_code, error.minor_code,
              text);
}

}  // namespace tova

#endif
