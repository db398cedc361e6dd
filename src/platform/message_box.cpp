#include "platform/message_box.h"

#include "base/ascii.h"
#include "base/environment.h"
#include "base/log.h"
#include "platform/close_requests.h"
#include "platform/sdl_library.h"
#include "platform/window.h"

#ifdef _WIN32
#include <SDL_syswm.h>

#include <atomic>
#include <system_error>
#else
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "base/files.h"
#endif

namespace tova {
namespace {

constexpr std::string_view kLogTarget = "qel_vm::app";

// How a box ended: closed by the player, by a request to end the game, or never shown, and why.
struct BoxEnd {
  bool by_request = false;
  std::optional<std::string> failure;
};

#ifdef _WIN32

// The thread whose boxes are up, or 0.
std::atomic<DWORD> box_thread = 0;

std::wstring wide(std::string_view text) {
  const int length = static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
  std::wstring units(
      static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, units.data(),
                      static_cast<int>(units.size()));
  return units;
}

HWND owner_of(const Window* window) {
  if (!window) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window->handle(), &info) ? info.info.win.window : nullptr;
}

// The system's own box, which a request to end closes as its close button does.
BoxEnd show_box(const std::string& title, const std::string& text, const Window* window,
                const CloseRequests* closing) {
  box_thread = GetCurrentThreadId();
  const int answer = MessageBoxW(owner_of(window), wide(text).c_str(), wide(title).c_str(),
                                 MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  box_thread = 0;
  if (answer == 0) {
    return {false, std::system_category().message(static_cast<int>(GetLastError()))};
  }
  return {closing && closing->requested(), std::nullopt};
}

BOOL CALLBACK close_if_box(HWND window, LPARAM /*unused*/) {
  wchar_t name[8] = {};
  // Windows' own dialogs, message boxes among them, are of this class.
  if (GetClassNameW(window, name, 8) > 0 && std::wstring_view(name) == L"#32770") {
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  return TRUE;
}

#else

// SDL shows a box through a process of its own, the window system's box or a program that shows
// one, and waits for it however often a signal comes: the box would hold the game past a request
// to end it, and outlive a game that a second signal kills. So while a box is up, a request to end
// ends the processes that it started, and each of them dies with the game.
std::atomic<bool> showing_box = false;
static_assert(std::atomic<bool>::is_always_lock_free);

void die_with_the_game() {
  if (showing_box) prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// The processes that this one has started and that are still there, as the system lists them.
std::set<pid_t> children() {
  std::set<pid_t> found;
  const pid_t self = getpid();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const auto pid = parse_integer<pid_t>(path_to_utf8(entry.path().filename()));
    if (!pid) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // The name stands in parentheses and may hold any character; the state and the parent follow.
    const size_t after_name = line.rfind(')');
    if (after_name == std::string::npos) continue;
    std::istringstream rest(line.substr(after_name + 1));
    std::string state;
    pid_t parent = 0;
    if (rest >> state >> parent && parent == self) found.insert(*pid);
  }
  return found;
}

// How often a box looks whether the game has been asked to end.
constexpr std::chrono::milliseconds kLookInterval{20};

BoxEnd show_box(const std::string& title, const std::string& text, const Window* window,
                const CloseRequests* closing) {
  static const int registered = pthread_atfork(nullptr, nullptr, die_with_the_game);
  (void)registered;
  const std::set<pid_t> before = children();
  std::atomic<bool> closed = false;
  std::atomic<bool> ended = false;
  std::atomic<bool> watching = false;
  std::thread watch;
  if (closing) {
    watch = std::thread([&] {
      watching = true;
      watching.notify_one();
      while (!closed) {
        if (closing->requested()) {
          ended = true;
          for (const pid_t child : children()) {
            if (!before.contains(child)) kill(child, SIGKILL);
          }
        }
        std::this_thread::sleep_for(kLookInterval);
      }
    });
    // SDL forks the process that shows the box: a thread that is still starting then may hold a
    // lock of the allocator's, which the box's process, a copy taken at that moment, would wait
    // for for ever.
    watching.wait(false);
  }
  showing_box = true;
  SDL_Window* const parent = window ? window->handle() : nullptr;
  const bool shown =
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), parent) == 0;
  const std::string error = shown ? "" : SDL_GetError();
  showing_box = false;
  closed = true;
  if (watch.joinable()) watch.join();
  if (ended) return {true, std::nullopt};
  if (!shown) return {false, error};
  return {};
}

#endif

}  // namespace

#ifdef _WIN32
void close_message_boxes() {
  if (const DWORD thread = box_thread) EnumThreadWindows(thread, close_if_box, 0);
}
#else
void close_message_boxes() {}
#endif

std::vector<std::string> show_message_boxes(const std::string& title,
                                            const std::vector<std::string>& texts,
                                            const Window* window, const CloseRequests* closing) {
  // What each box is given, for a run that shows none, such as a test's.
  for (const std::string& text : texts) TOVA_INFO(kLogTarget, "[message-box] {}", text);
  if (texts.empty() || equals_ignoring_case(env_text("QEL_MESSAGE_BOX").value_or(""), "off")) {
    return {};
  }
  // A box stands for a fault that the player must learn of: not showing it is as grave.
  const auto not_shown = [&](size_t from, const std::string& reason) {
    TOVA_ERROR(kLogTarget, "cannot show a message box: {}", reason);
    return std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(from), texts.end());
  };
  if (const Result<> loaded = load_sdl(); !loaded)
    return not_shown(0, loaded.error().with_causes());
  for (size_t at = 0; at < texts.size(); ++at) {
    if (closing && closing->requested()) return {};
    const BoxEnd end = show_box(title, texts[at], window, closing);
    if (end.failure) return not_shown(at, *end.failure);
    if (end.by_request) return {};
  }
  return {};
}

}  // namespace tova
