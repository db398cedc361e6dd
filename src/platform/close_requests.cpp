#include "platform/close_requests.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

#include "platform/message_box.h"

namespace tova {
namespace {

// A signal handler can reach nothing else. Lock-free, so that it may be set there.
std::atomic<bool> close_requested = false;
// Raised after `close_requested`, so that whoever lowers it and then reads that misses no request.
std::atomic<bool> attention_called = false;
static_assert(std::atomic<bool>::is_always_lock_free);

#ifdef _WIN32

// Set once the game has ended, for a console that is being closed: the program ends when its
// handler returns, and Windows waits for that only so long.
std::atomic<bool> game_ended = false;

BOOL WINAPI on_console_event(DWORD event) {
  const bool asked_before = close_requested.exchange(true);
  attention_called = true;
  if (asked_before && event != CTRL_CLOSE_EVENT) return FALSE;
  close_message_boxes();  // the game ends with them
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    constexpr int kWaits = 90;  // 4.5 s of the 5 that Windows gives
    for (int wait = 0; wait < kWaits && !game_ended; ++wait) Sleep(50);
  }
  return TRUE;
}

}  // namespace

CloseRequests::CloseRequests() { SetConsoleCtrlHandler(on_console_event, TRUE); }

CloseRequests::~CloseRequests() {
  game_ended = true;
  SetConsoleCtrlHandler(on_console_event, FALSE);
}

#else

constexpr int kSignals[] = {SIGHUP, SIGTERM, SIGINT};

// Whether the program was started with the signal ignored, as under nohup.
bool is_ignored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void set_handler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;  // what the signal interrupted goes on, such as writing a save
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void on_signal(int /*signal*/) {
  close_requested = true;
  attention_called = true;
  for (const int signal : kSignals) {
    if (!is_ignored(signal)) set_handler(signal, SIG_DFL);
  }
}

}  // namespace

CloseRequests::CloseRequests() {
  for (const int signal : kSignals) {
    if (!is_ignored(signal)) set_handler(signal, on_signal);
  }
}

CloseRequests::~CloseRequests() {
  for (const int signal : kSignals) {
    if (!is_ignored(signal)) set_handler(signal, SIG_DFL);
  }
}

#endif

bool CloseRequests::requested() const { return close_requested; }

const std::atomic<bool>& CloseRequests::attention() const { return attention_called; }

void CloseRequests::call_attention() const { attention_called = true; }

void CloseRequests::lower_attention() const { attention_called = false; }

}  // namespace tova
