// The compositor's pixels, straight into the window's own buffer, which keeps them from one frame
// to the next: only what a frame changes is drawn, and only that is sent to the window.

#include <cstdio>

#include "base/environment.h"
#include "base/log.h"
#include "platform/frame_dump.h"
#include "platform/presenter.h"
#include "platform/sdl_library.h"
#include "platform/software_redraw.h"

namespace tova {
namespace {

WindowBuffer buffer_of(SDL_Surface& surface, PixelRect area) {
  const size_t pitch = static_cast<size_t>(surface.pitch) / sizeof(u32);
  return {static_cast<u32*>(surface.pixels) + area.top * pitch + area.left,
          {static_cast<u32>(area.width()), static_cast<u32>(area.height())},
          pitch};
}

PixelRect bounds_of(const SDL_Surface& surface) { return {0, 0, surface.w, surface.h}; }

class SoftwarePresenter final : public Presenter {
 public:
  SoftwarePresenter(Window& window, ClearColor fallback) : window_(window), fallback_(fallback) {}

  Result<> present(const SceneFrame& frame, const Viewport& viewport) override {
    const Result<> shown = draw_and_show(frame, viewport);
    if (!shown) return fail("software renderer failed: {}", shown.error());
    return {};
  }

  RgbaImage dump_picture(const SceneFrame& frame) const override {
    return drawn_ ? window_image(buffer_of(*drawn_, bounds_of(*drawn_)))
                  : rasterize_frame(frame, false);
  }

  Result<> write_one_shot_dump(const Path& path, const SceneFrame& frame) const override {
    TOVA_TRY(write_frame_dump_ppm(path, dump_picture(frame)));
    TOVA_INFO(kRendererLog, "wrote software renderer frame dump to {}", path_to_utf8(path));
    return {};
  }

  void forget() override {
    redraw_.forget();
    kept_pixels_ = nullptr;
  }

  // SDL makes a new surface whenever the window's size has changed, and frees the old one.
  Result<SDL_Surface*> resize_software_surface() {
    drawn_ = nullptr;
    SDL_Surface* const surface = SDL_GetWindowSurface(window_.handle());
    if (!surface) return fail("failed to resize software renderer surface: {}", SDL_GetError());
    return surface;
  }

 private:
  Result<> draw_and_show(const SceneFrame& frame, const Viewport& viewport) {
    SDL_Surface* const screen = TOVA_TRY(resize_software_surface());
    SDL_Surface* const target = TOVA_TRY(target_for(*screen));
    // On a dense display SDL's surface may have fewer pixels than the window.
    const PixelSize size{static_cast<u32>(target->w), static_cast<u32>(target->h)};
    const PixelRect area = viewport.scaled_to(size).area;
    if (area.empty()) return {};
    // SDL makes a new surface when the window's size changes, and tells of it.
    const bool fresh = target->pixels != kept_pixels_ || area != kept_area_;
    if (fresh) redraw_.forget();
    if (fresh && area != bounds_of(*target)) SDL_FillRect(target, nullptr, 0);
    const PixelRect part = redraw_.draw(frame, buffer_of(*target, area), fallback_);
    drawn_ = target;
    kept_pixels_ = target->pixels;
    kept_area_ = area;

    if (env_text("QEL_DEBUG") == "1") {
      fmt::print(stderr, "{}", render_debug_lines(frame, size, area));
    }
    if (part.empty()) return {};
    SDL_Rect changed =
        fresh ? SDL_Rect{0, 0, target->w, target->h}
              : SDL_Rect{area.left + part.left, area.top + part.top, static_cast<int>(part.width()),
                         static_cast<int>(part.height())};
    if ((target != screen && SDL_BlitSurface(target, &changed, screen, &changed) != 0) ||
        SDL_UpdateWindowSurfaceRects(window_.handle(), &changed, 1) != 0) {
      return fail("{}", SDL_GetError());
    }
    return {};
  }

  // The screen itself, unless its pixels are not the compositor's 0x00RRGGBB.
  Result<SDL_Surface*> target_for(SDL_Surface& screen) {
    constexpr u32 kFormat = SDL_PIXELFORMAT_RGB888;
    if (screen.format->format == kFormat) return &screen;
    if (!staging_ || bounds_of(*staging_) != bounds_of(screen)) {
      staging_.reset(SDL_CreateRGBSurfaceWithFormat(0, screen.w, screen.h, 32, kFormat));
    }
    if (!staging_) return fail("{}", SDL_GetError());
    return staging_.get();
  }

  Window& window_;
  ClearColor fallback_;
  std::unique_ptr<SDL_Surface, decltype(SDL_FreeSurface)> staging_{nullptr, SDL_FreeSurface};
  SDL_Surface* drawn_ = nullptr;  // holds the frame last presented
  // Where the frames are kept, drawn only where they change.
  const void* kept_pixels_ = nullptr;
  PixelRect kept_area_;
  SoftwareRedraw redraw_;
};

}  // namespace

Result<std::unique_ptr<Presenter>> create_software_presenter(Window& window, ClearColor fallback) {
  auto presenter = std::make_unique<SoftwarePresenter>(window, fallback);
  TOVA_TRY(presenter->resize_software_surface());
  return presenter;
}

}  // namespace tova
