/*
 * Checks how stored sprites become a frame, and how a scene transition lays the old picture over
 * one. The sprite tests change the store, have update_scene list the draw commands, then look at a
 * command's rectangle or rasterize the frame and read a pixel. The transition tests pass in the
 * times themselves, so nothing waits on a clock. Two of them compare results made in two ways, to
 * show that neither shared pixels nor leftover contents change the picture.
 */
#include "gfx/scene.h"

#include <gtest/gtest.h>

#include "gfx/compositor.h"
#include "gfx/pictures.h"
#include "gfx/resize.h"
#include "gfx/scene_transition.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_ops.h"
#include "gfx/target_render.h"

namespace tova::test {
namespace {

class Scene : public testing::Test {
 protected:
  SpriteHandle solid(u32 argb, Vec3f pos = {}) {
    return add_sprite(store, *solid_image(8, 8, argb), pos);
  }
  // As large as the sprites that solid makes, so one at the origin fills the frame and the middle
  // pixel tells what is on top.
  SceneFrame frame() { return update_scene(store, {.size = {8, 8}}); }
  Texel shown() { return texel(rasterize_frame(frame(), false), 4, 4); }

  HoldBudget budget;
  SpriteStore store{budget};
};

TEST_F(Scene, PlacesScaledSprites) {
  Sprite& sprite = *find_sprite(store, solid(0, {10.7f, 0, 0}));
  const auto dst = [&] { return emit_sprite_draw(sprite, store)->dst; };
  sprite.offset.x = -3;
  sprite.scale = 2;
  // 10.7 - 3 is 7.7; growing from 8 to 16 about the centre moves the corner back by 4, and the
  // fraction is dropped: x is 3 and y is -4.
  EXPECT_EQ(dst(), (QuadRect{3, -4, 16, 16}));
  sprite.center_scale = false;
  EXPECT_EQ(dst(), (QuadRect{7, 0, 16, 16}));
  sprite.src_rect = {0, 0, 4000, 3000};
  EXPECT_FLOAT_EQ(dst().w, 4000 * 0.8192f);
  sprite.source_kind = SpriteSource::Background;
  sprite.native_projection = Vec2f{2, 3};
  // A background is its 8 x 8 picture times the projection, 16 x 24; the position, offset, scale
  // and source rectangle set above do not count.
  EXPECT_EQ(dst(), (QuadRect{0, 0, 16, 24}));
}

TEST_F(Scene, OrdersByDepthThenAgeAndNoticesChanges) {
  const SpriteHandle red = solid(0xFFFF0000);
  solid(0xFF0000FF);
  const SceneFrame before = frame();
  EXPECT_EQ(shown(), (Texel{0, 0, 255, 255}));
  EXPECT_TRUE(same_picture(before, frame()));
  // The older frame still holds the red pixels, so the paint has to go to a copy. The green is
  // hidden behind the blue, yet the frames must count as different.
  paint_sprite_rect(store, red, 0xFF00FF00, {});
  EXPECT_FALSE(same_picture(before, frame()));
  EXPECT_EQ(texel(before.textures[0].image, 0, 0), (Texel{255, 0, 0, 255}));
  find_sprite(store, red)->delta.dz = 1;
  EXPECT_EQ(shown(), (Texel{0, 255, 0, 255}));
}

TEST_F(Scene, CopyModeLatchesUntilATargetRender) {
  set_profile_mode(store, 1);
  const SpriteHandle copied = solid(0xFF000000);
  find_sprite(store, copied)->draw_mode = draw_mode::kCopy;
  const SpriteHandle faint = solid(0x80FF0000);
  // The frame is dropped: building it is what makes the copy mode stick, so it has to happen
  // before the copying sprite is removed.
  frame();
  remove_sprite(store, copied);
  // Blended over black, the half-clear red would give 128; 255 shows that it was copied, though
  // its own mode was never set to that.
  EXPECT_EQ(shown(), (Texel{255, 0, 0, 255}));

  store.target_size = {4, 4};
  store.target_list = {faint};
  ASSERT_TRUE(render_target_sprites(store, "sp_target_render_run"));
  EXPECT_EQ(shown(), (Texel{128, 0, 0, 255}));
  ASSERT_TRUE(commit_target_render(store, faint, "sp_target_render_run"));
  EXPECT_EQ(texel(*find_sprite_surface(store, faint), 1, 2), Texel{});
  // Blended onto a clear target, the colour is 255 x 128 / 255 = 128, and the alpha is weighted by
  // itself: 128 x 128 / 255 = 64.
  EXPECT_EQ(texel(*find_sprite_surface(store, faint), 2, 2), (Texel{128, 0, 0, 64}));
}

TEST_F(Scene, CrossfadesOfAnyKindKeepTheirLayerAndBrightness) {
  solid(0xFFFFFFFF, {0, 0, 1});
  const SpriteTransitionHandle handle = alloc_sprite_transition_handle(store);
  const auto halfway = [&](u32 from, u32 to, u32 kind) {
    begin_sprite_transition(store, handle,
                            {solid(to, {0, 0, 2}), solid(from, {0, 0, 2}), kind, 1000, 160});
    advance_sprite_transitions(store, 1080, false);
    return shown();
  };
  // White over white stays 255 only if the weights of both sprites and of what shows through them
  // add up to one.
  EXPECT_EQ(halfway(0x80FFFFFF, 0x80FFFFFF, 1), (Texel{255, 255, 255, 255}));
  EXPECT_EQ(halfway(0xFFFF0000, 0xFF0000FF, 2), (Texel{128, 0, 127, 255}));
  advance_sprite_transitions(store, 1160, false);
  EXPECT_EQ(store.transitions[handle].stage, TransitionStage::Finished);
  EXPECT_TRUE(end_sprite_transition(store, handle));
  EXPECT_EQ(shown(), (Texel{0, 0, 255, 255}));
  // Five sprites were made in this test; the transitions removed two, and the blue one is among
  // those left.
  EXPECT_EQ(store.sprites.size(), 3u);
}

TEST_F(Scene, ShakesSpritesButNotTheFlash) {
  solid(0xFF000000);
  // Half of each 100 ms has passed, so the shake reaches at most 500 of its 1000 and the flash has
  // an alpha of 0.5.
  const SceneFrame scene = update_scene(
      store, {.now_ms = 50, .shake = {true, {1000, 0}, 100}, .flash = {true, {}, 100}});
  const QuadRect dst = std::get<SpriteDraw>(scene.commands[0]).dst;
  EXPECT_TRUE(dst.x != 0 && std::abs(dst.x) <= 500 && dst.y == 0);
  EXPECT_EQ(std::get<SolidQuad>(scene.commands[1]), (SolidQuad{{0, 0, 1280, 720}, {1, 1, 1, 0.5}}));
}

// The overlay of a transition of 255 ms from `picture`.
SceneFrame overlay(u32 kind, const RgbaImage& picture, u32 now_ms, Bytes rule = {}) {
  // A fresh state for each call, so the result depends on this one time and on no earlier step.
  SceneTransitionState state{.kind = kind, .rule = std::move(rule), .picture = picture};
  SceneFrame scene{.width = picture.width, .height = picture.height};
  render_scene_transition(state, scene, {kind, 255}, now_ms);
  return scene;
}

TEST(SceneTransition, ShowsTheOldPictureByKind) {
  const RgbaImage red = *solid_image(8, 4, 0xFFFF0000);
  EXPECT_EQ(texel(rasterize_frame(overlay(1, red, 0), false), 0, 0)[kRed], 255);
  EXPECT_TRUE(overlay(1, red, 255).commands.empty());
  // 127 of 255 ms is about half, so 8 x 4 shrinks to 4 x 2 around its centre.
  EXPECT_EQ(std::get<SpriteDraw>(overlay(3, red, 127).commands[0]).dst, (QuadRect{2, 1, 4, 2}));

  const auto veil = [&](u32 kind) {
    return std::get<SpriteDraw>(overlay(kind, red, 64).commands[0]).color.a;
  };
  EXPECT_NEAR(veil(2), 0.75, 0.01);
  EXPECT_NEAR(veil(5), 0.25, 0.01);

  // At 51 of 255 ms the alpha follows 8 x (235 - rule), held to 0..255: 203 gives 256 and so 255,
  // 204 gives 248, 234 gives 8 and 235 gives 0. The fifth pixel has no rule byte and stays opaque.
  const RgbaImage wiped = overlay(10, red, 51, {203, 204, 234, 235}).textures[0].image;
  const int alphas[] = {255, 248, 8, 0, 255};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(texel(wiped, x, 0)[kAlpha], alphas[x]);

  const RgbaImage ramp = painted(1280, 2, [](u32 x, u32) { return kAlphaBits | x / 5; });
  const RgbaImage blocks = overlay(6, ramp, 127).textures[0].image;
  // The ramp rises by 24 over these 120 columns, so equal pixels mean that both lie in one block.
  EXPECT_EQ(texel(blocks, 0, 0), texel(blocks, 120, 1));
  EXPECT_GT(texel(blocks, 1279, 0)[kBlue], 200);
}

// A blur, a mosaic and a rule wipe change their picture in every frame. Each frame's picture is the
// same whether or not the frame before still holds its own, and the frame before keeps its pixels.
TEST(SceneTransition, ChangesItsPictureWithoutTouchingTheFrameBefore) {
  const RgbaImage start = noise(61, 23, 5);
  const RgbaImage rule = noise(61, 23, 6);
  for (const u32 kind : {2u, 6u, 10u}) {
    const auto state = [&] {
      return SceneTransitionState{
          .kind = kind,
          .rule = Bytes(rule.pixels.data(), rule.pixels.data() + size_t{rule.width} * rule.height),
          .picture = start};
    };
    SceneTransitionState kept = state();
    SceneTransitionState alone = state();
    // A buffer of its own, since the other state starts out sharing the pixels of `start`.
    alone.picture.pixels =
        SharedPixels(Bytes(start.pixels.view().begin(), start.pixels.view().end()));
    SceneFrame before;
    Bytes shown_before;
    for (u32 now_ms = 10; now_ms < 250; now_ms += 30) {
      SceneFrame scene{.width = start.width, .height = start.height};
      add_layer(scene, rule);
      render_scene_transition(kept, scene, {kind, 255}, now_ms);
      // Keeps the layer below but drops the overlay just rendered, so that the second state adds
      // its own at the same index. This frame dies with the pass, so no earlier frame holds that
      // state's pixels.
      SceneFrame unshared = scene;
      unshared.textures.pop_back();
      unshared.commands.pop_back();
      render_scene_transition(alone, unshared, {kind, 255}, now_ms);
      ASSERT_EQ(scene.textures.at(1).image, unshared.textures.at(1).image) << kind << " " << now_ms;
      if (!before.textures.empty()) {
        EXPECT_TRUE(std::ranges::equal(before.textures[1].image.pixels.view(), shown_before));
      }
      shown_before.assign(scene.textures[1].image.pixels.view().begin(),
                          scene.textures[1].image.pixels.view().end());
      before = std::move(scene);
    }
  }
}

// The mosaic's one pass, whatever is in the picture it is written into, against its two steps.
TEST(SceneTransition, AMosaicIsTheReducedPictureStretchedBack) {
  const struct {
    u32 width, height, block;
  } cases[] = {{61, 23, 1}, {61, 23, 2}, {61, 23, 7}, {61, 23, 129}, {5, 300, 3}, {1, 1, 4}};
  // Starts with another size and unrelated pixels and is reused by every case, so anything left
  // over from before would show.
  RgbaImage result = noise(3, 2, 1);
  for (const auto [width, height, block] : cases) {
    const RgbaImage picture = noise(width, height, block);
    // 61 / 129 is 0, which is raised to 1: a block larger than the picture leaves a single pixel.
    const PixelSize reduced = PixelSize{width / block, height / block}.at_least_one();
    // Not the ratio of the sizes, which rounding changes: for blocks of 7 this is 1 / 7, while 61
    // columns reduce to 8.
    const float scale = 1 / static_cast<float>(block);
    reduce_and_restore_nearest(picture, reduced, scale, result);
    EXPECT_EQ(result,
              resize_image_nearest(resize_image_nearest(picture, reduced, scale), {width, height}))
        << width << " x " << height << " by " << block;
  }
}

}  // namespace
}  // namespace tova::test
