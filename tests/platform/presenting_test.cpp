#include <gtest/gtest.h>

#include "app/frame_pacer.h"
#include "platform/gpu/draw_batches.h"
#include "platform/host/host.h"
#include "platform/shown_picture.h"

namespace tova::test {
namespace {

using namespace std::chrono_literals;

SceneFrame covered_scene(u8 byte) {
  return {.textures = {{1, 1, {4, 4, SharedPixels(Bytes(64, byte))}}},
          .commands = {whole_texture_draw(1, {4, 4})},
          .width = 4,
          .height = 4};
}

TEST(ShownPicture, OverlooksTheClearColourOnlyWhereItIsHidden) {
  const Viewport viewport = Viewport::filling({8, 8});
  ShownPicture shown;
  for (const u8 alpha : {255, 254}) {
    SceneFrame frame = covered_scene(alpha);
    EXPECT_FALSE(shown.matches(frame, viewport));
    shown.remember(frame, viewport);
    EXPECT_TRUE(shown.matches(frame, viewport));
    EXPECT_FALSE(shown.matches(frame, Viewport::filling({9, 8})));
    frame.clear_color.r = 0.5;
    EXPECT_EQ(shown.matches(frame, viewport), alpha == 255);
  }
}

TEST(DrawBatches, FilterOnlyWhatIsClearlyMagnified) {
  SceneFrame frame = covered_scene(255);
  std::get<SpriteDraw>(frame.commands[0]).smooth = true;
  const auto sizes = [](SceneTextureId) { return PixelSize{4, 4}; };
  EXPECT_EQ(build_draw_batches(frame, {4, 4}, sizes).batches.at(0).kind, DrawBatch::Nearest);
  const DrawBatches doubled = build_draw_batches(frame, {8, 4}, sizes);
  EXPECT_EQ(doubled.batches.at(0).kind, DrawBatch::Linear);
  EXPECT_EQ(doubled.vertices.at(0).uv, (Vec2f{0.125f, 0.125f}));
}

TEST(FramePacer, KeepsTimeThroughLateFramesButNotThroughAStall) {
  const FramePacer::Clock::time_point start;
  FramePacer pacer(16ms, start);
  EXPECT_TRUE(pacer.start_frame(start + 3ms));
  EXPECT_FALSE(pacer.start_frame(start + 60ms));
  EXPECT_TRUE(pacer.start_frame(start + 61ms));
  EXPECT_EQ(pacer.next_frame(), start + 48ms);
  EXPECT_TRUE(pacer.start_frame(start + 5s));
  EXPECT_EQ(pacer.next_frame(), start + 5s + 16ms);
}

TEST(Host, GivesConsistentFiguresAndNothingForNonsense) {
  const Host host;
  EXPECT_GT(host.memory_status_query(1).value(), host.memory_status_query(2).value());
  EXPECT_GE(host.disk_free_query(1, ".").value(), host.disk_free_query(0, ".").value());
  EXPECT_FALSE(host.disk_free_query(0, "no/such/folder"));
  EXPECT_FALSE(host.memory_status_query(8));
  EXPECT_FALSE(host.query_system_info(9));
}

// Scripts compare the answers with those of Windows, so every system gives them as Windows would.
TEST(Host, AnswersAsAWindowsWorkstationWould) {
  const Host host;
  constexpr u32 kWindowsNt = 2, kWorkstation = 1, kLan = 1, kWan = 2;
  EXPECT_GE(host.query_system_info(0).value(), 6U);
  EXPECT_EQ(host.query_system_info(1).value(), host.query_system_info(5).value());
  EXPECT_EQ(host.query_system_info(3), kWindowsNt);
  EXPECT_EQ(host.query_system_info(7), kWorkstation);
  EXPECT_TRUE(host.query_system_info(8));
  EXPECT_LE(host.memory_status_query(0).value(), 100U);
  EXPECT_GE(host.memory_status_query(3).value(), host.memory_status_query(1).value());
  const u32 network = host.network_alive_query().value();
  EXPECT_TRUE(network == 0 || network == kLan || network == kWan) << network;
}

}  // namespace
}  // namespace tova::test
