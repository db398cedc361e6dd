// A copy of the sample game that has never been saved in, and where its buttons are. A program that
// includes this depends on the target `sample`.
#pragma once

#include "harness/test_game.h"

namespace tova::test {

struct SampleGame : TestGame {
  static constexpr Vec2i kStart{640, 495}, kContinue{640, 560}, kQuit{640, 628}, kBack{640, 670};
  static constexpr Vec2i kAuto{740, 545}, kSkip{830, 545}, kLog{920, 545}, kSave{1010, 545};
  static constexpr Vec2i kLoad{1100, 545};
  static constexpr Vec2i kFirstSlot{300, 200};

  // Outside the choice, a click on either only turns the page.
  static constexpr Vec2i kClimbTheTower{400, 410}, kGoToTheBeach{400, 485};

  SampleGame() {
    std::filesystem::create_directories(folder.root());
    for (const auto& entry : std::filesystem::directory_iterator(TOVA_SAMPLE)) {
      if (entry.path().filename() == "save") continue;
      copy(entry.path(), folder.root() / entry.path().filename(),
           std::filesystem::copy_options::recursive);
    }
  }
};

}  // namespace tova::test
