// Both presenters draw the same scenes into a window, and the screen is compared with the
// compositor's picture. Scripts cannot reach every draw mode, so the scenes are made by hand.
#include "platform/presenter.h"

#include <gtest/gtest.h>

#include "gfx/compositor.h"
#include "gfx/scene_transition.h"
#include "harness/virtual_display.h"
#include "support/log_capture.h"
#include "support/results.h"

// The graphics drivers leak, and are unloaded before a report could name them.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace tova::test {
namespace {

constexpr PixelSize kScreen{256, 192};
constexpr SceneTextureId kFigure = 2;

RgbaImage figure(u32 blue) {
  return gamekit::paint_image(
      64, 64, [=](u32 x, u32 y) { return (x + y) * 2 << 24 | x * 4 << 16 | y * 4 << 8 | blue; });
}

// A translucent figure over a background that leaves a strip of the clear colour.
SceneFrame scene_with(const std::function<void(SpriteDraw&)>& change) {
  SpriteDraw draw = whole_texture_draw(kFigure, {64, 64});
  draw.dst = {40, 30, 128, 128};
  draw.color = {1, 0.8f, 0.6f, 0.9f};
  draw.prio = 10;
  change(draw);
  const RgbaImage background =
      gamekit::paint_image(256, 180, [](u32 x, u32 y) { return 0xFF006000 | y << 16 | x; });
  return {.textures = {{1, 1, background}, {kFigure, 1, figure(200)}},
          .commands = {whole_texture_draw(1, {256, 180}), draw,
                       SolidQuad{{150, 100, 50, 50}, {0, 1, 0, 0.5f}}},
          .clear_color = {0.2, 0.4, 0.6},
          .width = kScreen.width,
          .height = kScreen.height};
}

// How many pixels differ by more than `levels` in some channel.
int count_differences(const RgbaImage& a, const RgbaImage& b, int levels) {
  int count = 0;
  for (size_t at = 0; at < a.pixels.size(); at += kBytesPerPixel) {
    const u8* const pixel = a.pixels.data() + at;
    count += !std::equal(pixel, pixel + 3, b.pixels.data() + at,
                         [=](int x, int y) { return std::abs(x - y) <= levels; });
  }
  return count;
}

class Presenters : public testing::TestWithParam<Window::Drawing> {
 protected:
  void SetUp() override {
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    auto opened = Window::create({"test", kScreen, kScreen}, GetParam());
    ASSERT_OK(opened);
    window = std::move(*opened);
    if (is_gpu()) {
      auto created = create_gpu_presenter(*window, {0, 1, 1}, true);
      ASSERT_OK(created);
      presenter = std::move(std::get<std::unique_ptr<Presenter>>(*created));
    } else {
      auto created = create_software_presenter(*window, {0, 1, 1});
      ASSERT_OK(created);
      presenter = std::move(*created);
    }
    window->show();
  }

  bool is_gpu() const { return GetParam() == Window::Drawing::OpenGl; }

  // Along slanted edges the two may disagree on which pixels are inside: those are `strays`.
  void expect_drawn(const SceneFrame& frame, int levels = 2, int strays = 0) {
    expect_drawn_as(frame, frame, levels, strays);
  }

  void expect_drawn_as(const SceneFrame& frame, const SceneFrame& like, int levels = 2,
                       int strays = 0) {
    const RgbaImage expected = rasterize_frame(like, false);
    ASSERT_OK(presenter->present(frame, Viewport::filling(kScreen)));
    int differences = 0;
    eventually([&] {
      differences = count_differences(display.screenshot(), expected, levels);
      return differences <= strays;
    });
    ASSERT_LE(differences, strays);
  }

  VirtualDisplay display{kScreen};
  std::unique_ptr<Window> window;
  std::unique_ptr<Presenter> presenter;
};
INSTANTIATE_TEST_SUITE_P(Both, Presenters,
                         testing::Values(Window::Drawing::OpenGl, Window::Drawing::Software));

TEST_P(Presenters, AgreeOnBlendModesRotationAndWaves) {
  // Each mode differs from the one before it, so a stale screen cannot pass.
  for (const u32 mode : {0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
    SCOPED_TRACE(mode);
    ASSERT_NO_FATAL_FAILURE(expect_drawn(scene_with([=](SpriteDraw& draw) { draw.mode = mode; })));
  }
  expect_drawn(scene_with([](SpriteDraw& draw) { draw.opaque = true; }));
  expect_drawn(scene_with([](SpriteDraw& draw) { draw.untinted = true; }));
  expect_drawn(scene_with([](SpriteDraw& draw) { draw.rotation.z = 70; }), 6, 20);
  expect_drawn(scene_with([](SpriteDraw& draw) { draw.fx = {0.3f, 0.8f, 0.5f}; }), 6, 20);

  SceneFrame layered = scene_with([](SpriteDraw&) {});
  layered.raster_layer = {5, {0.1f, 0.5f, 0.3f}};
  expect_drawn(layered, 6, 20);
}

TEST_P(Presenters, FollowChangesOfATextureAndSkipADamagedOne) {
  SceneFrame frame = scene_with([](SpriteDraw&) {});
  expect_drawn(frame);
  frame.textures[1] = {kFigure, 2, figure(0)};
  expect_drawn(frame);

  const LogCapture log;
  frame.textures[1] = {kFigure, 3, {2, 2, SharedPixels(Bytes(15))}};
  expect_drawn(frame);
  EXPECT_TRUE(log.contains("scene texture 2: texture 2 has 15 bytes, expected 16"));
  EXPECT_TRUE(log.contains("skipping sprite with missing texture 2"));

  // Wider than any device takes: the GPU leaves the sprite out and draws the rest.
  frame.textures[1] = {kFigure, 4, gamekit::flat_image(1 << 16, 1, 0xFFFF0000)};
  SceneFrame without = frame;
  if (is_gpu()) without.commands.erase(without.commands.begin() + 1);
  const LogCapture wide;
  expect_drawn_as(frame, without);
  EXPECT_EQ(wide.contains("failed to upload scene texture 2: 65536x1 is above"), is_gpu());
}

// Much as when a line of text is revealed, so that what is kept from the frame before must fit.
TEST_P(Presenters, FollowChangesOfPartsOfTheScene) {
  SceneFrame frame = scene_with([](SpriteDraw&) {});
  expect_drawn(frame);
  RgbaImage figure_with_a_glyph = figure(200);
  const std::span<u8> pixels = figure_with_a_glyph.pixels.edit();
  std::fill(pixels.begin() + 20 * 64 * 4, pixels.begin() + 30 * 64 * 4 - 40, 0xFF);
  frame.textures[1] = {kFigure, 2, figure_with_a_glyph};
  expect_drawn(frame);
  std::get<SolidQuad>(frame.commands[2]).dst.x = 20;
  expect_drawn(frame);
  frame.clear_color = {0.6, 0.4, 0.2};
  expect_drawn(frame);
}

// Every clear gives the bytes of the software presenter's, which rounds, be it of the whole
// picture or of a part drawn again: a driver may round one and truncate the other.
TEST_P(Presenters, ClearToTheSameBytesWholeOrInPart) {
  constexpr Rgba kClear{5, 8, 14, 255};  // 5.1, 7.65 and 14.03 levels
  SceneFrame frame{.commands = {SolidQuad{{10, 10, 40, 40}, {1, 0, 0, 1}}},
                   .clear_color = {0.02, 0.03, 0.055},
                   .width = kScreen.width,
                   .height = kScreen.height};
  ASSERT_OK(presenter->present(frame, Viewport::filling(kScreen)));
  ASSERT_TRUE(display.shows(20, 20, {255, 0, 0, 255}));
  EXPECT_TRUE(display.shows(200, 150, kClear));
  std::get<SolidQuad>(frame.commands[0]).dst.x = 100;
  ASSERT_OK(presenter->present(frame, Viewport::filling(kScreen)));
  ASSERT_TRUE(display.shows(120, 20, {255, 0, 0, 255}));
  EXPECT_TRUE(display.shows(20, 20, kClear));
  EXPECT_TRUE(display.shows(200, 150, kClear));
}

// A scene transition's picture fading over the scene, which changes beneath it too: what is kept
// of a frame for the next must be the scene alone.
TEST_P(Presenters, FollowAFadeOverTheScene) {
  SceneFrame frame = scene_with([](SpriteDraw&) {});
  expect_drawn(frame);
  const RgbaImage old_picture = gamekit::paint_image(
      kScreen.width, kScreen.height, [](u32 x, u32 y) { return 0xFF000000 | x << 8 | y; });
  frame.textures.push_back({kSceneTransitionTexture, 1, old_picture});
  frame.commands.push_back(whole_texture_draw(kSceneTransitionTexture, kScreen));
  const auto fade = [&]() -> SpriteDraw& { return std::get<SpriteDraw>(frame.commands.back()); };
  for (const float opacity : {0.8f, 0.5f, 0.5f, 0.2f}) {
    SCOPED_TRACE(opacity);
    fade().color.a = opacity;
    ASSERT_NO_FATAL_FAILURE(expect_drawn(frame));
  }
  std::get<SolidQuad>(frame.commands[2]).dst.x = 20;
  expect_drawn(frame);
  frame.commands.pop_back();
  expect_drawn(frame);

  // In a window of another shape the fade stays within the picture.
  frame.textures.back() = {kSceneTransitionTexture, 2, gamekit::flat_image(2, 2, 0xFFFF0000)};
  frame.commands.push_back(whole_texture_draw(kSceneTransitionTexture, {2, 2}));
  frame.width = 2 * kScreen.width;
  fade().dst = {0, 0, 2.0f * kScreen.width, static_cast<float>(kScreen.height)};
  ASSERT_OK(presenter->present(frame, Viewport::fitting(kScreen, frame.size())));
  EXPECT_TRUE(display.shows(0, 48, {255, 0, 0, 255}));
  EXPECT_TRUE(display.shows(255, 143, {255, 0, 0, 255}));
  EXPECT_TRUE(display.shows(128, 47, {0, 0, 0, 255}));
  EXPECT_TRUE(display.shows(128, 144, {0, 0, 0, 255}));
}

TEST_P(Presenters, KeepToTheViewport) {
  expect_drawn(scene_with([](SpriteDraw&) {}));
  const SceneFrame frame{.commands = {SolidQuad{{-5000, -5000, 5640, 9000}, {1, 0, 0, 1}}},
                         .clear_color = {NAN, 0, 0}};
  // As on a dense display, where only OpenGL is given all of the window's pixels.
  const PixelSize pixels = is_gpu() ? kScreen : PixelSize{2 * kScreen.width, 2 * kScreen.height};
  ASSERT_OK(presenter->present(frame, Viewport::fitting(pixels, frame.size())));
  EXPECT_TRUE(display.shows(0, 24, {255, 0, 0, 255}));
  EXPECT_TRUE(display.shows(255, 167, {0, 255, 255, 255}));
  EXPECT_TRUE(display.shows(0, 23, {0, 0, 0, 255}));
  EXPECT_TRUE(display.shows(255, 168, {0, 0, 0, 255}));
}

}  // namespace
}  // namespace tova::test
