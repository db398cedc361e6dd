// A story with one of everything that a player touches, on a screen of 320 x 180. It reports each
// line that has been passed (1, 2, later 3 to 5) and whatever else the constants below name.
#pragma once

#include "harness/test_game.h"

namespace tova::test {

struct ShortStory : TestGame {
  ShortStory();

  // A button of 60 x 20 at (250, 10), which reports this.
  static constexpr int kButton = 70;
  static constexpr Rgba kIdle{0, 0, 255, 255};
  static constexpr Rgba kHovered{0, 255, 255, 255};

  // A knob of 20 x 20 on a track from (10, 10), 200 long. It reports its offset when it is let go.
  static constexpr Rgba kKnob{255, 0, 255, 255};

  // The wheel opens the backlog and Escape closes it, which is reported.
  static constexpr int kBacklogClosed = 80;
  static bool shows_backlog(const RgbaImage& screen);

  // After line 2 come two choices between two options of 200 x 30, at (50, 50) and (50, 90). The
  // first reports 10 or 11, the second 20 or 21.
  static constexpr Rgba kOptionHovered{255, 0, 0, 255};
};

}  // namespace tova::test
