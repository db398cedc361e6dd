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
// within a call, not a frame.
#pragma once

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
    if (spent_ >= kBytesPerFrame) return true;
    if (!ending_ && end_early_) ending_ = end_early_();
    return ending_;
  }
  u64 spent() const { return spent_; }

  // Asked after each call whether the game is to end; it should answer fast, and keep to itself
  // how often it looks further than a flag.
  void end_early_when(std::function<bool()> asked) { end_early_ = std::move(asked); }

  // A new frame begins.
  void renew() {
    spent_ = 0;
    ending_ = false;
  }

 private:
  u64 spent_ = 0;
  bool ending_ = false;
  std::function<bool()> end_early_;
};

}  // namespace tova
