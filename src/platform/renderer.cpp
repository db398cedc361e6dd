#include "platform/renderer.h"

#include "base/ascii.h"
#include "base/environment.h"
#include "base/log.h"
#include "platform/frame_dump.h"

namespace tova {
namespace {

Error dump_error(const Path& path, const Error& cause) {
  return cause.wrapped(fmt::format("failed to write frame dump {}", path_to_utf8(path)));
}

}  // namespace

Result<Renderer> Renderer::create_renderer(const WindowOptions& options, ClearColor fallback) {
  Renderer renderer;
  if (const auto path = env_text("QEL_RENDER_DUMP"))
    renderer.one_shot_dump_ = path_from_utf8(*path);

  if (!equals_ignoring_case(env_text("QEL_RENDERER").value_or(""), "software")) {
    const Result<> opened = renderer.open(options, Window::Drawing::OpenGl, fallback);
    if (opened) return renderer;
    TOVA_WARN(kRendererLog,
              "GPU renderer unavailable ({}); falling back to the software compositor",
              opened.error().with_causes());
  }
  const Result<> opened = renderer.open(options, Window::Drawing::Software, fallback);
  if (!opened) return fail_because(opened.error(), "cannot open a window");
  return renderer;
}

Result<> Renderer::open(const WindowOptions& options, Window::Drawing drawing,
                        ClearColor fallback) {
  const auto create_presenter =
      drawing == Window::Drawing::OpenGl ? create_gpu_presenter : create_software_presenter;
  auto window = TOVA_TRY(Window::create(options, drawing));
  presenter_ = TOVA_TRY(create_presenter(*window, fallback));
  window_ = std::move(window);
  window_->show();
  return {};
}

Result<> Renderer::present_frame(const SceneFrame& frame, std::span<const Path> dump_paths) {
  if (one_shot_dump_ || !dump_paths.empty()) invalidate();
  draw(frame);
  if (const std::optional<Path> path = std::exchange(one_shot_dump_, std::nullopt)) {
    if (const Result<> written = presenter_->write_one_shot_dump(*path, frame); !written) {
      TOVA_ERROR(kRendererLog, "{}", dump_error(*path, written.error()).with_causes());
    }
  }
  for (const Path& path : dump_paths) {
    const Result<> written = write_frame_dump_png(path, presenter_->dump_picture(frame));
    if (!written) return tl::unexpected(dump_error(path, written.error()));
  }
  return {};
}

void Renderer::draw(const SceneFrame& frame) {
  const Viewport viewport = window_->drawing_viewport();
  if (shown_.matches(frame, viewport)) return;
  // Remembered even after a failure, which is thus logged once and not sixty times a second.
  shown_.remember(frame, viewport);
  if (const Result<> drawn = presenter_->present(frame, viewport); !drawn) {
    TOVA_ERROR(kRendererLog, "{}", drawn.error());
  }
}

}  // namespace tova
