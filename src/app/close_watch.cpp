/*
 * Hands the engine a flag to read and a check to run once it is raised.
 */
#include "app/close_watch.h"

namespace tova {

CloseWatch::CloseWatch(Engine& engine, const CloseRequests& closing,
                       std::function<bool()> window_closed) {
  // Taken before the capture below moves `window_closed` away.
  const bool has_window = static_cast<bool>(window_closed);
  engine.end_frames_early_when(closing.attention(),
                               [&closing, window_closed = std::move(window_closed)] {
                                 // Lowered before looking, so that a request arriving during the
                                 // check raises it again.
                                 closing.lower_attention();
                                 return closing.requested() || (window_closed && window_closed());
                               });
  if (!has_window) return;
  timer_ = std::jthread([this, &closing](const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    // The predicate is never true, so a wait ends only by timeout or stop.
    while (!never_told_.wait_for(lock, stop, kLookInterval, [] { return false; }) &&
           !stop.stop_requested()) {
      closing.call_attention();
    }
  });
}

}  // namespace tova
