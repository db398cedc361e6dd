// The game's window. The picture keeps its proportions in it, between black bars where the window
// has another shape, on the full screen and in a window that the player has resized alike: a
// stretched picture looks broken. A script may ask for the picture to be stretched instead.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "platform/viewport.h"
#include "platform/window_system_errors.h"
#include "runtime/system_state.h"

struct SDL_Window;

namespace tova {

// SDL's video, started while one of these lives, and while a window does. A window given up for
// OpenGL would otherwise stop it, and on Windows SDL started again can make no window ("Class does
// not exist"), so the one that takes its place must find it started.
class VideoStarted {
 public:
  static Result<VideoStarted> start();
  VideoStarted(VideoStarted&& other) noexcept : started_(std::exchange(other.started_, false)) {}
  VideoStarted& operator=(VideoStarted&&) = delete;
  ~VideoStarted();

 private:
  VideoStarted() = default;
  bool started_ = false;
};

struct WindowOptions {
  std::string title;
  PixelSize size;
  PixelSize logical_size;
};

class Window {
 public:
  // How a window is drawn to must be settled before it exists.
  enum class Drawing { Software, OpenGl };

  // The window stays hidden until `show`, so that one given up for another never flashes by.
  static Result<std::unique_ptr<Window>> create(const WindowOptions& options, Drawing drawing);

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  // While a window for OpenGL is being set up, a request that the window system refuses ends
  // nothing, and is told of here: since the window was made, or since the last call.
  Result<> check_requests();

  // The window is set up; from now on the window system's refusals are SDL's concern.
  void end_set_up();

  void show();
  void apply(const WindowRequests& requests);
  void set_full_screen(bool on);
  bool is_full_screen() const;

  // In pixels; empty while the window is minimised.
  Viewport drawing_viewport() const;

  // In the units of the mouse, which on a dense display are larger than pixels.
  Viewport cursor_viewport() const;

  SDL_Window* handle() const { return handle_; }

 private:
  explicit Window(PixelSize logical_size) : logical_size_(logical_size) {}

  struct Place {
    int x = 0, y = 0, width = 0, height = 0;
  };

  void resize(WindowRequests::Size size);
  void cover_display();
  void put(const Place& place);
  Viewport viewport_in(int width, int height) const;

  std::optional<VideoStarted> video_;
  std::unique_ptr<WindowSystemErrors> refusals_;  // while set up for OpenGL
  SDL_Window* handle_ = nullptr;
  PixelSize logical_size_;
  bool keep_proportions_ = true;
  bool covers_display_itself_ = false;
  std::optional<Place> windowed_;  // where the window was before the full screen
};

}  // namespace tova
