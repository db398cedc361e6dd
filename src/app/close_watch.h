// How a frame that is still running learns that the game is to end, within a call of being asked:
// a signal raises a flag at once and, with a window, a timer raises it as often as the window is to
// be looked at, so that after each call the frame reads a flag and looks further only when it has
// been raised.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/engine.h"
#include "platform/close_requests.h"

namespace tova {

class CloseWatch {
 public:
  // However long a frame is, the window is looked at this often.
  static constexpr std::chrono::milliseconds kLookInterval{50};

  // Without `window_closed`, only the requests of `closing` end a frame; with it, also a window
  // that it finds closed, on the thread that runs the frames.
  CloseWatch(Engine& engine, const CloseRequests& closing,
             std::function<bool()> window_closed = {});
  ~CloseWatch() = default;  // the timer stops and is joined
  CloseWatch(const CloseWatch&) = delete;
  CloseWatch& operator=(const CloseWatch&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable_any never_told_;  // the timer waits on it, until it is stopped
  std::jthread timer_;                      // last, so that it is stopped and joined first
};

}  // namespace tova
