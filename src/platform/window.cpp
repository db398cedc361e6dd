#include "platform/window.h"

#include "base/arithmetic.h"
#include "base/environment.h"
#include "base/log.h"
#include "platform/sdl_library.h"

namespace tova {
namespace {

Result<> start_video() {
  TOVA_TRY(load_sdl());
  // Sizes are the display's own pixels, on a scaled display too: the manifest has Windows leave
  // them alone, and the presenters scale the game themselves.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Xlib's input method would parse the locale's whole table of compose sequences, nearly half the
  // work before the first frame, for typed text that the engine never takes. A table that the
  // player names is still read.
  SDL_setenv("XCOMPOSEFILE", "/dev/null", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("{}", SDL_GetError());
  return {};
}

Result<> check_video_driver() {
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  // SDL's last resorts would have the game run for ever where nobody can see it.
  if ((driver == "offscreen" || driver == "dummy") && !env_text("SDL_VIDEODRIVER")) {
    return fail("there is no display (--headless needs none)");
  }
  // These can show plain pixels. Left alone, SDL would still send them through the GPU.
  if (driver == "x11" || driver == "windows") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return {};
}

void ask_for_opengl() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  for (const SDL_GLattr channel : {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE}) {
    SDL_GL_SetAttribute(channel, 8);
  }
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
}

}  // namespace

Result<VideoStarted> VideoStarted::start() {
  TOVA_TRY(start_video());
  VideoStarted started;
  started.started_ = true;
  return started;
}

VideoStarted::~VideoStarted() {
  if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Result<std::unique_ptr<Window>> Window::create(const WindowOptions& options, Drawing drawing) {
  VideoStarted video = TOVA_TRY(VideoStarted::start());
  std::unique_ptr<Window> window(new Window(options.logical_size.at_least_one()));
  window->video_.emplace(std::move(video));
  TOVA_TRY(check_video_driver());

  u32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (drawing == Drawing::OpenGl) {
    ask_for_opengl();
    flags |= SDL_WINDOW_OPENGL;
    window->refusals_ = std::make_unique<WindowSystemErrors>();
  }
  window->handle_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, saturate<int>(options.size.width),
                                     saturate<int>(options.size.height), flags);
  if (!window->handle_) return fail("{}", SDL_GetError());
  TOVA_TRY(window->check_requests());
  // X11 leaves the full screen to a window manager, and with none the window keeps its size while
  // SDL takes it to be as large as the display.
  window->covers_display_itself_ = std::string_view(SDL_GetCurrentVideoDriver()) == "x11";
  SDL_StopTextInput();  // an input method would take Space and Enter for itself
  return window;
}

// A window given up for OpenGL may be refused even its end.
Window::~Window() {
  if (handle_) SDL_DestroyWindow(handle_);
  refusals_.reset();
}

Result<> Window::check_requests() { return refusals_ ? refusals_->check(handle_) : Result<>(); }

void Window::end_set_up() { refusals_.reset(); }

void Window::show() { SDL_ShowWindow(handle_); }

void Window::apply(const WindowRequests& requests) {
  if (requests.window_mode) set_full_screen(*requests.window_mode != 0);
  if (requests.aspect_mode) keep_proportions_ = *requests.aspect_mode == 0;
  if (requests.size) resize(*requests.size);
}

// Coming back, the window takes the place it had, which neither SDL nor a window manager may know
// when the player has resized it.
void Window::set_full_screen(bool on) {
  if (on == is_full_screen()) return;
  if (on) {
    Place place;
    SDL_GetWindowPosition(handle_, &place.x, &place.y);
    SDL_GetWindowSize(handle_, &place.width, &place.height);
    windowed_ = place;
    if (covers_display_itself_) cover_display();
  }
  const bool changed =
      SDL_SetWindowFullscreen(handle_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
  if (!changed) TOVA_WARN("qel_vm::app", "cannot change the window mode: {}", SDL_GetError());
  if (on == changed || !windowed_) return;
  const Place place = *std::exchange(windowed_, std::nullopt);
  put(place);
}

void Window::cover_display() {
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(handle_), 0), &bounds) != 0) return;
  put({bounds.x, bounds.y, bounds.w, bounds.h});
}

void Window::put(const Place& place) {
  SDL_SetWindowSize(handle_, place.width, place.height);
  SDL_SetWindowPosition(handle_, place.x, place.y);
}

bool Window::is_full_screen() const { return SDL_GetWindowFlags(handle_) & SDL_WINDOW_FULLSCREEN; }

// A script may ask for any size at all; the display is the limit. On the full screen, the size is
// the one to come back to.
void Window::resize(WindowRequests::Size size) {
  const int display = std::max(SDL_GetWindowDisplayIndex(handle_), 0);
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(display, &bounds) != 0) return;
  const auto centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  const Place place{centred, centred, std::min(saturate<int>(size.width), bounds.w),
                    std::min(saturate<int>(size.height), bounds.h)};
  if (windowed_) {
    *windowed_ = place;
  } else {
    put(place);
  }
}

Viewport Window::drawing_viewport() const {
  if (SDL_GetWindowFlags(handle_) & SDL_WINDOW_MINIMIZED) return {};
  int width = 0;
  int height = 0;
  SDL_GetWindowSizeInPixels(handle_, &width, &height);
  return viewport_in(width, height);
}

Viewport Window::cursor_viewport() const {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(handle_, &width, &height);
  return viewport_in(width, height);
}

Viewport Window::viewport_in(int width, int height) const {
  const PixelSize size{saturate<u32>(width), saturate<u32>(height)};
  return keep_proportions_ ? Viewport::fitting(size, logical_size_) : Viewport::filling(size);
}

}  // namespace tova
