// When frames are due. Each is due one step after the last was, not after it ran, so the game's
// clock keeps up with the sound's although sleeps overshoot and displays have rates of their own.
#pragma once

#include <chrono>

namespace tova {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  FramePacer(Clock::duration step, Clock::time_point now) : step_(step), next_frame_(now) {}

  Clock::time_point next_frame() const { return next_frame_; }

  // Moves on by one frame, and says whether to draw it. A frame is not drawn when its successor is
  // due already, but never two in a row. The time lost in a long stall is not made up for.
  bool start_frame(Clock::time_point now) {
    if (now - next_frame_ > kLongestLag) next_frame_ = now;
    next_frame_ += step_;
    drew_last_ = !drew_last_ || now < next_frame_;
    return drew_last_;
  }

 private:
  static constexpr std::chrono::milliseconds kLongestLag{100};

  Clock::duration step_;
  Clock::time_point next_frame_;
  bool drew_last_ = false;
};

}  // namespace tova
