#include "app/window_loop.h"

#include <thread>

#include "app/frame_pacer.h"
#include "platform/message_box.h"
#include "platform/renderer.h"
#include "platform/window_events.h"

namespace tova {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

// However long a frame is, the window answers this often.
constexpr milliseconds kLongestSleep{50};

// How often a frame that is still running looks whether the window has been closed meanwhile. A
// signal is a flag, and is looked at after every call.
constexpr milliseconds kCloseLookInterval{50};

// Whether the game is to end, as a frame that is still running asks after each of its calls.
class CloseWatch {
 public:
  explicit CloseWatch(const CloseRequests& closing) : closing_(closing) {}

  bool operator()() {
    if (closing_.requested()) return true;
    const Clock::time_point now = Clock::now();
    if (now < next_look_) return false;
    next_look_ = now + kCloseLookInterval;
    return WindowEvents::close_is_pending();
  }

 private:
  const CloseRequests& closing_;
  Clock::time_point next_look_ = Clock::now() + kCloseLookInterval;
};

// One side given alone keeps the game's proportions.
PixelSize first_window_size(const EngineConfig& config, LogicalSize game) {
  const auto other_side = [](std::optional<u32> given, u32 given_in_game, u32 other_in_game) {
    return static_cast<u32>(u64{given.value_or(given_in_game)} * other_in_game / given_in_game);
  };
  return PixelSize{
      config.window_width.value_or(other_side(config.window_height, game.height, game.width)),
      config.window_height.value_or(other_side(config.window_width, game.width, game.height))}
      .at_least_one();
}

Result<Renderer> open_window(const Engine& engine) {
  const EngineConfig& config = engine.config();
  const LogicalSize game = engine.logical_size();
  const auto [r, g, b, a] = config.clear_color;
  return Renderer::create_renderer(
      {config.title, first_window_size(config, game), {game.width, game.height}}, {r, g, b, a});
}

class WindowLoop {
 public:
  WindowLoop(Engine& engine, Renderer& renderer, const LaunchOptions& options,
             const CloseRequests& closing)
      : engine_(engine),
        renderer_(renderer),
        options_(options),
        closing_(closing),
        frames_(engine, options.plan, "[window-diagnostic]") {
    engine_.end_frames_early_when(CloseWatch(closing_));
  }

  Result<> run() {
    FramePacer pacer(milliseconds(options_.config.frame_interval_ms()), Clock::now());
    while (!is_over() && take_events() && !closing_.requested()) {
      const Clock::time_point now = Clock::now();
      if (now >= pacer.next_frame()) {
        TOVA_TRY(run_frame(pacer.start_frame(now)));
        tell_player();
      } else {
        std::this_thread::sleep_until(std::min(pacer.next_frame(), now + kLongestSleep));
      }
    }
    return options_.frames_given || !options_.plan.empty() ? frames_.finish() : Result<>();
  }

 private:
  bool is_over() const {
    return engine_.status().kind == RuntimeStatus::Halted ||
           (options_.frames_given && engine_.frame().number >= options_.config.diagnostic_frames);
  }

  // A script that stops leaves its window as it was, its buttons still lit under the cursor: the
  // player learns why once, and the window stays until it is closed.
  void tell_player() {
    const RuntimeStatus& status = engine_.status();
    if (status.is_terminal() && status.kind != RuntimeStatus::Halted && !told_of_stop_) {
      told_of_stop_ = true;
      engine_.world().notices.tell("The game cannot go on: " + in_words(status));
    }
    if (const std::optional<Error> failure = renderer_.take_failure_to_show()) {
      engine_.world().notices.tell("The game's picture cannot be shown: " + failure->with_causes());
    }
    show_message_boxes(options_.config.title, engine_.take_player_notices(), &renderer_.window());
  }

  // False once the window has been closed.
  bool take_events() {
    Window& window = renderer_.window();
    const WindowNews news = events_.poll(window.cursor_viewport());
    for (const EngineInput& input : news.inputs) engine_.dispatch_engine_input(input);
    if (news.exposed) renderer_.invalidate();
    if (news.toggles_full_screen && engine_.world().runtime.system.window.window_change_enabled) {
      window.set_full_screen(!window.is_full_screen());
    }
    return !news.closed;
  }

  Result<> run_frame(bool draw) {
    const std::vector<Path> dumps = frames_.run_frame();
    renderer_.window().apply(engine_.take_window_requests());
    if (!draw && dumps.empty()) return {};
    return renderer_.present_frame(engine_.frame().scene, dumps);
  }

  Engine& engine_;
  Renderer& renderer_;
  const LaunchOptions& options_;
  const CloseRequests& closing_;
  FrameDriver frames_;
  WindowEvents events_;
  bool told_of_stop_ = false;
};

}  // namespace

Result<> run_window(Engine& engine, const LaunchOptions& options, const CloseRequests& closing) {
  Renderer renderer = TOVA_TRY(open_window(engine));
  return WindowLoop(engine, renderer, options, closing).run();
}

}  // namespace tova
