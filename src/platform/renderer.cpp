/*
 * Chooses between OpenGL and the software compositor, keeps the window and presenter that come of
 * it, and draws and dumps frames through them. `create_renderer` tries OpenGL where it is wanted
 * and possible, and opens the software window otherwise. The choice stays open until the first
 * picture: while `software_` is filled, a failed draw may still replace both window and presenter,
 * and the frame is drawn again.
 */
#include "platform/renderer.h"

#include "base/environment.h"
#include "base/log.h"
#include "platform/frame_dump.h"
#include "platform/presenter_choice.h"

namespace tova {
namespace {

// Where the machine shows its devices.
const Path kDevices = "/dev";

void warn_of_fall_back(const Error& error) {
  TOVA_WARN(kRendererLog, "GPU renderer unavailable ({}); falling back to the software compositor",
            error.with_causes());
}

// Names the file in front of the cause, for the dump that is only logged and for those that fail
// the call.
Error dump_error(const Path& path, const Error& cause) {
  return cause.wrapped(fmt::format("failed to write frame dump {}", path_to_utf8(path)));
}

}  // namespace

Result<Renderer> Renderer::create_renderer(const WindowOptions& options, ClearColor fallback) {
  Renderer renderer;
  if (const auto path = env_text("QEL_RENDER_DUMP"))
    renderer.one_shot_dump_ = path_from_utf8(*path);

  // Until the window that is kept exists.
  const auto video = VideoStarted::start();
  if (!video) return fail_because(video.error(), "cannot open a window");
  const PresenterWish wish = presenter_wish(env_text("QEL_RENDERER"));
  if (wish == PresenterWish::Software) {
    TOVA_INFO(kRendererLog, "drawing in software, as QEL_RENDERER asks");
  } else if (wish == PresenterWish::None && !may_have_gpu(kDevices)) {
    TOVA_INFO(kRendererLog,
              "drawing in software: with no graphics device OpenGL could only draw on the "
              "processor, at a higher cost (QEL_RENDERER=opengl asks for it all the same)");
  } else {
    // There are three outcomes: true is done, false has logged its own reason, and an error is
    // warned of here. The last two go on to the software window.
    const Result<bool> opened = renderer.open_gpu(options, fallback, wish == PresenterWish::OpenGl);
    if (opened && *opened) {
      // Kept only on this path: a filled `software_` is what lets `draw` fall back later.
      renderer.software_.emplace(options, fallback);
      return renderer;
    }
    if (!opened) warn_of_fall_back(opened.error());
  }
  const Result<> opened = renderer.open_software(options, fallback);
  if (!opened) return fail_because(opened.error(), "cannot open a window");
  return renderer;
}

Result<bool> Renderer::open_gpu(const WindowOptions& options, ClearColor fallback,
                                bool takes_software_rasteriser) {
  auto window = TOVA_TRY(Window::create(options, Window::Drawing::OpenGl));
  auto made = TOVA_TRY(create_gpu_presenter(*window, fallback, takes_software_rasteriser));
  // Returning here drops the window before `show` was called on it.
  if (const auto* rasteriser = std::get_if<SoftwareRasteriser>(&made)) {
    TOVA_INFO(kRendererLog,
              "drawing in software: OpenGL here is {}, which draws on the processor at a higher "
              "cost (QEL_RENDERER=opengl asks for it all the same)",
              rasteriser->renderer);
    return false;
  }
  presenter_ = std::move(std::get<std::unique_ptr<Presenter>>(made));
  window->end_set_up();
  show(std::move(window));
  return true;
}

Result<> Renderer::open_software(const WindowOptions& options, ClearColor fallback) {
  auto window = TOVA_TRY(Window::create(options, Window::Drawing::Software));
  // The old presenter, if there is one, goes here while `window_` still holds its window, which
  // must outlive it; `show` replaces the window after that. A failure before this leaves the old
  // pair in place.
  presenter_ = TOVA_TRY(create_software_presenter(*window, fallback));
  show(std::move(window));
  return {};
}

void Renderer::show(std::unique_ptr<Window> window) {
  window_ = std::move(window);
  window_->show();
}

Result<> Renderer::present_frame(const SceneFrame& frame, std::span<const Path> dump_paths) {
  // A frame that the window already shows would be skipped by `draw`, and a dump needs one just
  // presented.
  if (one_shot_dump_ || !dump_paths.empty()) invalidate();
  draw(frame);
  // Emptied before writing, so the dump is tried once, even if it fails. Its failure is only
  // logged.
  if (const std::optional<Path> path = std::exchange(one_shot_dump_, std::nullopt)) {
    if (const Result<> written = presenter_->write_one_shot_dump(*path, frame); !written) {
      TOVA_ERROR(kRendererLog, "{}", dump_error(*path, written.error()).with_causes());
    }
  }
  for (const Path& path : dump_paths) {
    const Result<> written = write_frame_dump_png(path, presenter_->dump_picture(frame));
    // The first dump that fails ends the call, and later paths are not written.
    if (!written) return tl::unexpected(dump_error(path, written.error()));
  }
  return {};
}

void Renderer::draw(const SceneFrame& frame) {
  const Viewport viewport = window_->drawing_viewport();
  if (shown_.matches(frame, viewport)) return;
  // Remembered even after a failure, which is thus logged once and not sixty times a second.
  shown_.remember(frame, viewport);
  const Result<> drawn = presenter_->present(frame, viewport);
  if (drawn) {
    // An empty viewport draws nothing, so success with one does not count as having shown a
    // picture.
    has_shown_ |= !viewport.area.empty();
    return;
  }
  // Once a picture was shown, or with no fallback left, the error is logged. Only a failure before
  // any picture is kept for the caller, and the first one stays.
  if (has_shown_ || !software_) {
    TOVA_ERROR(kRendererLog, "{}", drawn.error());
    if (!has_shown_ && !failure_to_show_) failure_to_show_ = drawn.error();
    return;
  }
  fall_back_to_software(drawn.error());
  // Runs at most once more, as `software_` is empty by now. If no software window opened, the old
  // presenter is tried again.
  draw(frame);
}

// OpenGL that fails its first frame is as unusable as one that cannot be set up, and the window
// has shown nothing yet that the player would miss.
void Renderer::fall_back_to_software(const Error& error) {
  warn_of_fall_back(error);
  const auto [options, fallback] = *std::exchange(software_, std::nullopt);
  // `draw` has already remembered this frame, and would otherwise take the second attempt for a
  // repeat.
  shown_.forget();
  // The window that OpenGL drew in goes once the new one has its presenter.
  if (const Result<> opened = open_software(options, fallback); !opened) {
    failure_to_show_ = opened.error().wrapped("cannot open a window");
  }
}

}  // namespace tova
