// One way of getting a scene into a window. The window must outlive its presenter.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "base/files.h"
#include "gfx/scene_frame.h"
#include "platform/window.h"

namespace tova {

class Presenter {
 public:
  virtual ~Presenter() = default;

  // Draws the frame and shows it. An empty viewport draws nothing.
  virtual Result<> present(const SceneFrame& frame, const Viewport& viewport) = 0;

  // The picture that a dump of the frame just presented holds.
  virtual RgbaImage dump_picture(const SceneFrame& frame) const = 0;

  // The dump that QEL_RENDER_DUMP asks for, in this presenter's own format.
  virtual Result<> write_one_shot_dump(const Path& path, const SceneFrame& frame) const = 0;

  // What the window showed may be gone: the next frame is drawn and shown whole.
  virtual void forget() {}
};

// `fallback` stands in for a frame's clear colour that is not finite.
Result<std::unique_ptr<Presenter>> create_software_presenter(Window& window, ClearColor fallback);

// What OpenGL would draw with, where that is a software rasteriser and none was wanted.
struct SoftwareRasteriser {
  std::string renderer;
};

// A software rasteriser is found out before anything is built for it.
Result<std::variant<std::unique_ptr<Presenter>, SoftwareRasteriser>> create_gpu_presenter(
    Window& window, ClearColor fallback, bool takes_software_rasteriser);

}  // namespace tova
