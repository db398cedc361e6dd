// A game with a few flat pictures, for the tests of the sprite and action calls.
#pragma once

#include <gtest/gtest.h>

#include "harness/test_game.h"

namespace tova::test {

// The calls are made between frames, so `step(n)` shows the stage n x 16 ms after them.
class StageFixture : public testing::Test, public TestGame {
 protected:
  static constexpr Rgba kWhite{255, 255, 255, 255};
  static constexpr Rgba kRed{255, 0, 0, 255};
  static constexpr Rgba kBlue{0, 0, 255, 255};

  explicit StageFixture(gamekit::ScriptOptions options = {}) : TestGame(options) {
    // Every call tries this extension, and the content decides the format.
    folder.write_png("red.vrx", gamekit::flat_image(40, 20, 0xFFFF0000));
    folder.write_png("blue.vrx", gamekit::flat_image(20, 10, 0xFF0000FF));
  }

  void backdrop() { EXPECT_EQ(value("sp_set", {0, 10, 0, "bk_white"}), 1); }
  void put(int slot, const char* name, int x = 100, int y = 50) {
    EXPECT_EQ(value("sp_set_ex", {0, y, x, slot, name}), 1) << name;
  }

  Stage& stage() { return runtime().stage; }
  Sprite& sprite(int slot) { return world().sprites.sprites.at(stage().slot_sprite(slot).value()); }
  size_t sprite_count() { return world().sprites.sprites.size(); }

  // Where the sprite is drawn, running actions included.
  using Place = std::array<float, 2>;
  Place place(int slot) {
    const Vec3f pos = flattened_pose(sprite(slot)).pos;
    return {pos.x, pos.y};
  }

  Rgba next_pixel(u32 x, u32 y) {
    step();
    return rgba_at(picture(), x, y);
  }
};

}  // namespace tova::test
