// The work that one frame may ask of the engine beyond its instructions, counted in the bytes that
// it touches: texts resolved and converted, game files read, pictures and sounds decoded, pixels
// painted and filtered, bytes written, and the look-ups on the disk, each at the bytes that would
// take as long. A script is given its instructions a frame at a time, but one instruction can be a
// call that touches a megabyte, so the instructions alone do not bound a frame's time. Once the
// frame has touched `kBytesPerFrame`, the script's share of it ends after the call that crossed the
// line; no call is cut short, so a frame lasts at most that much work and one call's.
//
// It ends as soon, after any call, once the player has asked to end the game: the program that
// runs the frames says how to tell (`end_early_when`), so that a window or a signal is answered
// within a call, not a frame. That is asked after every call, so it costs a load of a flag that a
// signal, or a timer for a look at the window, raises; only a raised flag costs more.
#pragma once

#include <atomic>
#include <functional>

#include "base/arithmetic.h"
#include "base/types.h"

namespace tova {

class WorkBudget {
 public:
  // About a second of such work, and far above what a game asks in a frame: thirty-two pictures
  // of 1920 x 1080, or a sound of twenty-five minutes, or a thousand times the texts of a screen.
  static constexpr u64 kBytesPerFrame = u64{256} << 20;

  // A look-up on the disk, such as whether a part of a path is a link: a system call, which takes
  // about a microsecond.
  static constexpr u64 kBytesPerLookUp = 1024;
  // A byte written to a file: made, copied into the system's cache, and flushed in the end.
  static constexpr u64 kBytesPerByteWritten = 4;

  void charge(u64 bytes) { spent_ = saturating_add(spent_, bytes); }
  void charge_look_ups(u64 count) { charge(saturating_mul(count, kBytesPerLookUp)); }
  void charge_written(u64 bytes) { charge(saturating_mul(bytes, kBytesPerByteWritten)); }

  // Spent, or the game is to end.
  bool is_spent() {
    if (spent_ >= kBytesPerFrame || ending_) return true;
    if (raised_->load(std::memory_order_relaxed)) [[unlikely]]
      ending_ = asked_();
    return ending_;
  }
  u64 spent() const { return spent_; }

  // Once `raised` is set, `asked` is asked whether the game is to end; it lowers the flag first,
  // as it is asked again only once the flag is raised again. Both outlive the budget's use.
  void end_early_when(const std::atomic<bool>& raised, std::function<bool()> asked) {
    raised_ = &raised;
    asked_ = std::move(asked);
  }

  // A new frame begins.
  void renew() {
    spent_ = 0;
    ending_ = false;
  }

 private:
  static constexpr std::atomic<bool> kNeverRaised{false};

  u64 spent_ = 0;
  bool ending_ = false;
  const std::atomic<bool>* raised_ = &kNeverRaised;
  std::function<bool()> asked_;
};

}  // namespace tova
