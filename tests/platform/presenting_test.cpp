/*
 * Checks the way of a scene to the window, from deciding whether anything must be drawn to timing
 * the next frame. Two scenes are compared to find the texture rows and the window rectangle that
 * changed, and the software redraw uses such differences to draw less while the window must still
 * equal a frame drawn whole. Other tests cover how sprites are batched for the GPU, which
 * presenter is chosen, how late frames are paced and what the host reports of its system.
 */
#include <gtest/gtest.h>

#include "app/frame_pacer.h"
#include "gfx/pictures.h"
#include "gfx/scene_transition.h"
#include "platform/frame_damage.h"
#include "platform/gpu/draw_batches.h"
#include "platform/host/host.h"
#include "platform/presenter_choice.h"
#include "platform/shown_picture.h"
#include "platform/software_redraw.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace tova::test {
namespace {

using namespace std::chrono_literals;

// The byte fills all four channels of the 4 x 4 texture, so it is also the alpha: 255 gives a
// picture that hides the clear colour entirely, and anything less lets it through.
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
    // In the second round the picture remembered is still the opaque one of the first, so this
    // also checks that other pixels do not match.
    EXPECT_FALSE(shown.matches(frame, viewport));
    shown.remember(frame, viewport);
    EXPECT_TRUE(shown.matches(frame, viewport));
    EXPECT_FALSE(shown.matches(frame, Viewport::filling({9, 8})));
    frame.clear_color.r = 0.5;
    // Behind alpha 255 a new clear colour cannot be seen and the shown picture still holds. At 254
    // a trace of it shows, so the frame must be drawn again.
    EXPECT_EQ(shown.matches(frame, viewport), alpha == 255);
  }
}

TEST(DrawBatches, FilterOnlyWhatIsClearlyMagnified) {
  SceneFrame frame = covered_scene(255);
  std::get<SpriteDraw>(frame.commands[0]).smooth = true;
  const auto sizes = [](SceneTextureId) { return PixelSize{4, 4}; };
  // The sprite asks for smoothing, but at its own size each texel meets one pixel and it is drawn
  // unfiltered.
  EXPECT_EQ(build_draw_batches(frame, {4, 4}, sizes).batches.at(0).kind, DrawBatch::Nearest);
  // Doubling the width alone is enough to filter.
  const DrawBatches doubled = build_draw_batches(frame, {8, 4}, sizes);
  EXPECT_EQ(doubled.batches.at(0).kind, DrawBatch::Linear);
  // Half a texel of a texture four wide is 0.5 / 4 = 0.125. The corner is drawn in by that much,
  // to the centre of the outermost texel.
  EXPECT_EQ(doubled.vertices.at(0).uv, (Vec2f{0.125f, 0.125f}));
}

RgbaImage image_with_rows(u32 height, std::initializer_list<u32> marked_rows) {
  RgbaImage image{2, height, SharedPixels(Bytes(size_t{8} * height, 0xFF))};
  // Changes a single byte in each marked row, the least difference that a comparison can meet.
  for (const u32 row : marked_rows) image.pixels.edit()[row * image.stride() + 1] = 7;
  return image;
}

TEST(ChangedRows, AreTheBandBetweenTheFirstAndTheLastThatDiffer) {
  const RgbaImage before = image_with_rows(6, {});
  EXPECT_TRUE(changed_rows(before, image_with_rows(6, {})).empty());
  // The figures are the first changed row, the row after the last one, and the height of the
  // image.
  EXPECT_EQ(changed_rows(before, image_with_rows(6, {3})), (ChangedRows{3, 4, 6}));
  // Row 3 is the same in both images, yet it lies in the band, as one band has to hold both
  // changes.
  EXPECT_EQ(changed_rows(before, image_with_rows(6, {2, 4})), (ChangedRows{2, 5, 6}));
  EXPECT_EQ(changed_rows(before, image_with_rows(6, {0, 5})), (ChangedRows{0, 6, 6}));
}

// A logical screen of 100 x 50 in a viewport of twice its size: a background, a message layer of
// ten rows at (10, 20) drawn 40 x 20, and a box.
SceneFrame damage_scene() {
  SpriteDraw message = whole_texture_draw(2, {40, 10});
  // Ten texel rows are stretched over twenty rows of the screen and, in a viewport of twice the
  // size, forty of the window. Each texel row is thus four window pixels high.
  message.dst = {10, 20, 40, 20};
  return {.textures = {{1, 1, {100, 50, SharedPixels(Bytes(20000, 0xFF))}},
                       {2, 1, {40, 10, SharedPixels(Bytes(1600, 0x80))}}},
          .commands = {whole_texture_draw(1, {100, 50}), message,
                       SolidQuad{{70, 5, 10, 10}, {1, 0, 0, 1}}},
          .width = 100,
          .height = 50};
}

TEST(FrameDamage, CoversWhatChangedAndNoMore) {
  constexpr PixelSize kViewport{200, 100};
  const PixelRect whole = PixelRect::whole(kViewport);
  using Change = std::function<void(SceneFrame&)>;
  const Change unchanged = [](SceneFrame&) {};
  // Compares the scene before and after a change. What in_both does is applied before the copy is
  // made, so it sets the stage without counting as a change. Textures that differ are passed in
  // separately, as pixels are not what the change touches.
  const auto damage = [&](
                          const Change& change, const TextureChanges& textures = {},
                          const Change& in_both = [](SceneFrame&) {}) {
    SceneFrame before = damage_scene();
    in_both(before);
    SceneFrame after = before;
    change(after);
    return frame_damage(before, after, textures, kViewport);
  };
  const auto message = [](SceneFrame& frame) -> SpriteDraw& {
    return std::get<SpriteDraw>(frame.commands[1]);
  };

  EXPECT_TRUE(damage(unchanged).empty());
  // Rows 4 and 5, and one on either side for filtering, are y 26 to 34 of the screen.
  EXPECT_EQ(damage(unchanged, {{2, {4, 6, 10}}}), (PixelRect{19, 51, 101, 69}));
  EXPECT_EQ(damage(unchanged, {{2, ChangedRows::all()}}), (PixelRect{19, 39, 101, 81}));
  EXPECT_TRUE(damage(unchanged, {{3, ChangedRows::all()}}).empty());  // drawn by none
  // Turned, the sprite may show those rows anywhere in its box.
  const auto turned = [&](SceneFrame& f) { message(f).rotation.z = 128; };
  // The box of 40 x 20 about (30, 30) becomes 20 x 40, so x runs from 20 to 40 and y from 10 to
  // 50. Doubled and widened by a pixel the bottom would be 101, but it is cut off at the window's
  // 100.
  EXPECT_EQ(damage(unchanged, {{2, {4, 6, 10}}}, turned), (PixelRect{39, 19, 81, 100}));
  // A wave gives no tighter bound than the whole window.
  EXPECT_EQ(damage([&](SceneFrame& f) { message(f).fx = RasterWave{0, 1, 1}; }), whole);
  // Moved: where it was and where it is.
  EXPECT_EQ(damage([](SceneFrame& f) { std::get<SolidQuad>(f.commands[2]).dst.x = 80; }),
            (PixelRect{139, 9, 181, 31}));
  // With another number of commands the two lists are not matched up, and everything is drawn.
  EXPECT_EQ(damage([](SceneFrame& f) { f.commands.pop_back(); }), whole);

  // The clear colour counts only where it shows.
  const auto recoloured = [](SceneFrame& f) { f.clear_color.g = 0.5; };
  EXPECT_TRUE(damage(recoloured).empty());
  EXPECT_EQ(damage([&](SceneFrame& f) {
              recoloured(f);
              std::get<SpriteDraw>(f.commands[0]).color.a = 0.5f;
            }),
            whole);
  EXPECT_TRUE(damage([](SceneFrame& f) { f.clear_color.g = 0.001; }).empty());  // the same bytes
}

TEST(ChangedTextures, AreThoseWithOtherPixelsOrThatCameOrWent) {
  // The copy below shares its pixels with this scene until one of them is edited, and texture 2 is
  // the only one edited in place.
  const SceneFrame before = damage_scene();
  SceneFrame after = before;
  EXPECT_TRUE(changed_textures(before, after).empty());
  // A row of 40 texels takes 160 bytes, so byte 165 lies in row 1.
  after.textures[1].image.pixels.edit()[165] =
      1;  // in row 1 of 10, now apart from the frame before's
  after.textures.push_back({3, 1, {1, 1, SharedPixels(Bytes(4))}});
  EXPECT_EQ(changed_textures(before, after),
            (TextureChanges{{2, {1, 2, 10}}, {3, ChangedRows::all()}}));
  // Texture 1 is gone now and texture 2 has moved to the front of the list. Textures are therefore
  // matched by their number and not by their place.
  after.textures.erase(after.textures.begin());
  after.textures[0].image.pixels = SharedPixels(Bytes(3));  // no longer usable
  EXPECT_EQ(
      changed_textures(before, after),
      (TextureChanges{{1, ChangedRows::all()}, {2, ChangedRows::all()}, {3, ChangedRows::all()}}));
}

// What the window holds after each frame of a play is what drawing that frame whole gives, while
// only what changes is drawn.
TEST(SoftwareRedraw, KeepsTheWindowAsWholeFramesWouldDrawIt) {
  PixelSize size{48, 27};
  // Large enough for the 64 x 36 window near the end of the test. Smaller sizes use the front of
  // it, with rows packed to the current width.
  std::vector<u32> window(size_t{64} * 36);
  // The yardstick: the frame drawn from nothing into fresh memory, with the same fallback colour.
  // Both helpers capture size by reference, so they follow when it changes.
  const auto whole = [&](const SceneFrame& frame) {
    std::vector<u32> words(size_t{size.width} * size.height);
    draw_frame_to_window(frame, {words.data(), size, size.width}, {0.5, 0.5, 0.5});
    return words;
  };
  const LogCapture log;
  SoftwareRedraw redraw;
  SceneFrame frame = conversation_scene();
  const auto expect_drawn = [&](const std::string& what, std::optional<i64> rows = std::nullopt) {
    SCOPED_TRACE(what);
    const PixelRect part = redraw.draw(frame, {window.data(), size, size.width}, {0.5, 0.5, 0.5});
    // The height of the part drawn is checked where it is given. Equal pixels alone would not tell
    // a sparing redraw from a full one.
    if (rows) {
      EXPECT_EQ(part.height(), *rows);
    }
    EXPECT_EQ(std::vector(window.begin(), window.begin() + size.width * size.height), whole(frame));
  };
  expect_drawn("the first frame", 27);
  expect_drawn("the same again", 0);
  u32 glyphs = 0;
  // A glyph of two texel rows, drawn in a copy of the text's pixels.
  const auto add_glyph = [&] {
    RgbaImage& text = frame.textures[2].image;
    for (const u32 row : {2, 3}) {
      // A glyph is 16 bytes, four texels, and seven fit in the 28 texels of a row. The value grows
      // with the count, so the eighth glyph, back in the first column, still differs from what
      // stood there.
      std::memset(text.pixels.edit().data() + (row * 28 + glyphs % 7 * 4) * 4,
                  static_cast<int>(200 + glyphs), 16);
    }
    ++glyphs;
  };
  for (int i = 0; i < 6; ++i) {
    add_glyph();
    expect_drawn("a glyph", 8);
  }
  std::get<SpriteDraw>(frame.commands[1]).color.a = 1;
  expect_drawn("the figure at full opacity");
  std::get<SpriteDraw>(frame.commands[1]).dst.x = 3;
  expect_drawn("the figure moved");
  frame.clear_color = {1, 0, 0};
  // The background hides the clear colour, so no row is drawn although the scene differs.
  expect_drawn("a clear colour behind the background", 0);
  // Not a number is no colour, so the fallback passed to the draw is used. It stays in the scene
  // from here on, and although NaN does not even equal itself, the later glyph still costs no more
  // than 8 rows.
  frame.clear_color = {NAN, 0, 0};
  expect_drawn("the fallback for a clear colour");
  frame.textures[3].image.pixels = SharedPixels(Bytes(1));
  expect_drawn("the badge's texture unusable");
  std::get<SpriteDraw>(frame.commands[2]).rotation.z = 3;
  expect_drawn("the message window turned", 27);
  std::get<SpriteDraw>(frame.commands[2]).rotation.z = 0;
  expect_drawn("and back", 27);
  std::get<SolidQuad>(frame.commands[4]).color.g = 1;
  expect_drawn("a box of another colour");
  frame.commands.pop_back();
  expect_drawn("the glow gone");
  // A scene transition's picture fades out over the scene, which changes beneath it meanwhile.
  frame.textures.push_back({kSceneTransitionTexture, 1, noise(32, 18, 9, kAlphaBits)});
  frame.commands.push_back(whole_texture_draw(kSceneTransitionTexture, {32, 18}));
  // Each step changes the opacity of a picture that covers the window, so all 27 rows are drawn,
  // and the new glyph beneath it must come out right as well.
  for (const float opacity : {0.9f, 0.6f, 0.3f}) {
    std::get<SpriteDraw>(frame.commands.back()).color.a = opacity;
    add_glyph();
    expect_drawn("a fade", 27);
  }
  frame.commands.pop_back();
  frame.textures.pop_back();
  expect_drawn("the fade over", 27);
  add_glyph();
  expect_drawn("a glyph after the fade", 8);
  // A window of another size holds nothing that can be kept, so the next draw covers all 36 rows.
  size = {64, 36};
  expect_drawn("in a larger window", 36);
  for (size_t at = 0; at < window.size(); at += 7) window[at] = 0;
  // The scene itself has not changed. Without this call the draw would find nothing to do and the
  // zeroed words would stay in the window.
  redraw.forget();
  expect_drawn("after the window lost its pixels", 36);
}

TEST(PresenterChoice, FollowsTheWishAndTheRenderersName) {
  EXPECT_EQ(presenter_wish(std::nullopt), PresenterWish::None);
  // Letter case does not matter, but the word must match whole: a trailing space or a shortened
  // name counts as no wish.
  for (const auto& [setting, wish] : {std::pair{"software", PresenterWish::Software},
                                      {"SoftWare", PresenterWish::Software},
                                      {"OpenGL", PresenterWish::OpenGl},
                                      {"opengl", PresenterWish::OpenGl},
                                      {"", PresenterWish::None},
                                      {"software ", PresenterWish::None},
                                      {"gl", PresenterWish::None}}) {
    EXPECT_EQ(presenter_wish(setting), wish) << setting;
  }
  // LLVM in a name proves nothing, since a hardware driver names it too. A software renderer
  // wrapped inside another name must still be recognised.
  for (const auto& [renderer, software] :
       {std::pair{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"", false}}) {
    EXPECT_EQ(is_software_rasteriser(renderer), software) << renderer;
  }
}

#ifndef _WIN32
TEST(PresenterChoice, FindsAGpuByItsDevices) {
  const TempFolder devices;
  EXPECT_FALSE(may_have_gpu(devices.path()));
  // A dri folder that holds nothing but another folder is no sign of a GPU.
  std::filesystem::create_directories(devices / "dri" / "by-path");
  EXPECT_FALSE(may_have_gpu(devices.path()));
  for (const char* node : {"dri/renderD128", "dri/card0", "nvidiactl", "dxg"}) {
    const TempFolder others;
    std::filesystem::create_directories(others / "dri");
    // An ordinary file stands in for the device, as the test goes by the name alone. The dri
    // folder has to exist first, or the file could not be created.
    std::ofstream(others / node).put('\0');
    EXPECT_TRUE(may_have_gpu(others.path())) << node;
  }
}
#endif

TEST(FramePacer, KeepsTimeThroughLateFramesButNotThroughAStall) {
  // The clock's epoch, not the present. All times are passed in, so the test does not depend on
  // how fast it runs.
  const FramePacer::Clock::time_point start;
  FramePacer pacer(16ms, start);
  EXPECT_TRUE(pacer.start_frame(start + 3ms));
  EXPECT_FALSE(pacer.start_frame(start + 60ms));
  EXPECT_TRUE(pacer.start_frame(start + 61ms));
  // Three frames have moved the plan by 16 ms each, however late they began: the one due at 16
  // came at 60 and the one due at 32 came at 61.
  EXPECT_EQ(pacer.next_frame(), start + 48ms);
  EXPECT_TRUE(pacer.start_frame(start + 5s));
  // After five seconds some 300 frames would be owed. They are dropped, and the plan starts again
  // from the present.
  EXPECT_EQ(pacer.next_frame(), start + 5s + 16ms);
}

TEST(Host, GivesConsistentFiguresAndNothingForNonsense) {
  const Host host;
  EXPECT_GT(host.memory_status_query(1).value(), host.memory_status_query(2).value());
  EXPECT_GE(host.disk_free_query(1, ".").value(), host.disk_free_query(0, ".").value());
  // A question without an answer gives an empty optional and not a zero, which could be taken for
  // a full disk.
  EXPECT_FALSE(host.disk_free_query(0, "no/such/folder"));
  EXPECT_FALSE(host.memory_status_query(8));
  EXPECT_FALSE(host.query_system_info(9));
}

// Scripts compare the answers with those of Windows, so every system gives them as Windows would.
TEST(Host, AnswersAsAWindowsWorkstationWould) {
  const Host host;
  constexpr u32 kWindowsNt = 2, kWorkstation = 1, kLan = 1, kWan = 2;
  // The figures depend on the machine that runs the test, so most are held to bounds or to one
  // another and only the fixed answers to a value.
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
