// The work that one frame may ask of the engine beyond its instructions, counted in the bytes that
// it touches: texts resolved and converted, game files read, pictures and sounds decoded. A script
// is given its instructions a frame at a time, but one instruction can be a call that touches a
// megabyte, so the instructions alone do not bound a frame's time. Once the frame has touched
// `kBytesPerFrame`, the script's share of it ends after the call that crossed the line; no call is
// cut short, so a frame lasts at most that much work and one call's.
#pragma once

#include "base/arithmetic.h"
#include "base/types.h"

namespace tova {

class WorkBudget {
 public:
  // About a second of such work, and far above what a game asks in a frame: thirty-two pictures
  // of 1920 x 1080, or a sound of twenty-five minutes, or a thousand times the texts of a screen.
  static constexpr u64 kBytesPerFrame = u64{256} << 20;

  void charge(u64 bytes) { spent_ = saturating_add(spent_, bytes); }
  bool is_spent() const { return spent_ >= kBytesPerFrame; }
  u64 spent() const { return spent_; }

  // A new frame begins.
  void renew() { spent_ = 0; }

 private:
  u64 spent_ = 0;
};

}  // namespace tova
