#include "app/window_loop.h"

#include <thread>

#include "app/close_watch.h"
#include "app/frame_pacer.h"
#include "platform/message_box.h"
#include "platform/notice_panel.h"
#include "platform/renderer.h"
#include "platform/window_events.h"

namespace tova {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

// However long a frame is, the window answers this often.
constexpr milliseconds kLongestSleep{50};

// How often a text shown over the picture looks whether the player goes on.
constexpr milliseconds kNoticeLookInterval{20};

// What a player does to go on past a text, as past a box.
bool goes_on_past_notice(const EngineInput& input) {
  if (const auto* button = std::get_if<MouseButtonEvent>(&input)) {
    return button->pressed && button->button == MouseButtonEvent::kLeft;
  }
  const auto* key = std::get_if<KeyEvent>(&input);
  return key && key->down &&
         (key->name == "Enter" || key->name == "NumpadEnter" || key->name == "Space" ||
          key->name == "Escape");
}

// What the game must not take while a text stands over it: what the player does, not what ends.
bool is_press(const EngineInput& input) {
  if (const auto* button = std::get_if<MouseButtonEvent>(&input)) return button->pressed;
  if (const auto* key = std::get_if<KeyEvent>(&input)) return key->down;
  return std::holds_alternative<WheelEvent>(input);
}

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
        frames_(engine, options.plan, "[window-diagnostic]"),
        watch_(engine, closing, WindowEvents::close_is_pending) {}

  // Where no box can be shown, the window that is closing shows them.
  void tell_last(const std::vector<std::string>& texts) {
    // No box stands over a window that is going, and so none hides behind it.
    const std::vector<std::string> unshown =
        show_message_boxes(options_.config.title, texts, nullptr, &closing_);
    for (const std::string& text : unshown) {
      if (!show_over(text)) return;
    }
  }

  Result<> run() {
    FramePacer pacer(milliseconds(options_.config.frame_interval_ms()), Clock::now());
    while (!is_over() && take_events() && !closing_.requested()) {
      const Clock::time_point now = Clock::now();
      if (now >= pacer.next_frame()) {
        TOVA_TRY(run_frame(pacer.start_frame(now)));
        if (!tell_player()) break;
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
  // player learns why once, and the window stays until it is closed. False when the window has
  // been closed meanwhile.
  bool tell_player() {
    const RuntimeStatus& status = engine_.status();
    if (status.is_terminal() && status.kind != RuntimeStatus::Halted && !told_of_stop_) {
      told_of_stop_ = true;
      engine_.world().notices.tell("The game cannot go on: " + in_words(status));
    }
    if (const std::optional<Error> failure = renderer_.take_failure_to_show()) {
      engine_.world().notices.tell("The game's picture cannot be shown: " + failure->with_causes());
    }
    const std::vector<std::string> unshown = show_message_boxes(
        options_.config.title, engine_.take_player_notices(), &renderer_.window(), &closing_);
    return std::ranges::all_of(unshown, [&](const std::string& text) { return show_over(text); });
  }

  // Where the system can show no box, the game's own window shows the text over its picture, and
  // holds the game as a box would, until the player goes on. False when the window has been closed
  // meanwhile.
  bool show_over(const std::string& text) {
    const NoticePanel panel(text, engine_.frame().scene.size());
    renderer_.invalidate();
    while (!closing_.requested()) {
      const WindowNews news = events_.poll(renderer_.window().cursor_viewport());
      if (news.closed) return false;
      if (news.exposed) renderer_.invalidate();
      bool goes_on = false;
      for (const EngineInput& input : news.inputs) {
        if (goes_on_past_notice(input)) {
          goes_on = true;
        } else if (!is_press(input)) {
          engine_.dispatch_engine_input(input);  // a key held before must not stay held
        }
      }
      if (goes_on) break;
      if (const Result<> shown = renderer_.present_frame(panel.over(engine_.frame().scene));
          !shown) {
        TOVA_ERROR("qel_vm::app", "{}", shown.error());
      }
      std::this_thread::sleep_for(kNoticeLookInterval);
    }
    renderer_.invalidate();
    return true;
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
  CloseWatch watch_;
  bool told_of_stop_ = false;
};

}  // namespace

Result<> run_window(Engine& engine, const LaunchOptions& options, const CloseRequests& closing,
                    const LastWords& last_words) {
  Renderer renderer = TOVA_TRY(open_window(engine));
  WindowLoop loop(engine, renderer, options, closing);
  Result<> ran = loop.run();
  loop.tell_last(last_words());
  return ran;
}

}  // namespace tova
