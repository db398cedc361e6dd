// The window together with whichever presenter suits it: OpenGL, or else the software compositor
// (`presenter_choice.h` says when). The choice is made once.
#pragma once

#include <span>

#include "platform/presenter.h"
#include "platform/shown_picture.h"

namespace tova {

class Renderer {
 public:
  // Fails only when not even the software presenter can be had.
  static Result<Renderer> create_renderer(const WindowOptions& options, ClearColor fallback);

  // Shows the frame, unless the window does already, and writes it to each of `dump_paths` as a
  // PNG. Trouble with drawing is logged; only one of those dumps can make it fail.
  Result<> present_frame(const SceneFrame& frame, std::span<const Path> dump_paths = {});

  // The window has lost its content, so the next frame must be drawn whatever it is.
  void invalidate() {
    shown_.forget();
    presenter_->forget();
  }

  Window& window() { return *window_; }

  // Why no frame could be shown at all, once: the player sees nothing of the game. A presenter
  // that has shown a frame may fail later, which the log tells.
  std::optional<Error> take_failure_to_show() { return std::exchange(failure_to_show_, {}); }

 private:
  Renderer() = default;

  // False where OpenGL is a software rasteriser and that was not asked for.
  Result<bool> open_gpu(const WindowOptions& options, ClearColor fallback,
                        bool takes_software_rasteriser);
  Result<> open_software(const WindowOptions& options, ClearColor fallback);
  void show(std::unique_ptr<Window> window);
  void draw(const SceneFrame& frame);
  void fall_back_to_software(const Error& error);

  std::unique_ptr<Window> window_;
  std::unique_ptr<Presenter> presenter_;
  // What the software presenter needs, should OpenGL fail its first frame.
  std::optional<std::pair<WindowOptions, ClearColor>> software_;
  bool has_shown_ = false;
  std::optional<Error> failure_to_show_;
  ShownPicture shown_;
  std::optional<Path> one_shot_dump_;
};

}  // namespace tova
