/*
 * Exercises the operations on stored sprites: sharing and replacing pictures, the bound on what
 * they hold, tweens, sheet cells, hit tests, waves, copies, masks and filters. Most tests start
 * from one red sprite, call an operation and read back a field or a pixel. Where time matters it
 * is passed in, and the effect shows only after the matching advance call. The two tests of the
 * bound build their own store, because they need a budget small enough to fill with a few tiny
 * pictures.
 */
#include <gtest/gtest.h>

#include "gfx/filters.h"
#include "gfx/pictures.h"
#include "gfx/sheet_animation.h"
#include "gfx/sprite_ops.h"
#include "support/log_capture.h"

namespace tova::test {
namespace {

class Sprites : public testing::Test {
 protected:
  Sprite& sprite() { return *find_sprite(store, handle); }
  Texel at(size_t x, size_t y) { return texel(*find_sprite_surface(store, handle), x, y); }
  // A failed ASSERT leaves only this helper; the test that called it goes on.
  void show(const RgbaImage& image) {
    ASSERT_TRUE(replace_sprite_surface(store, handle, image, ""));
  }

  // The order matters: the store is constructed with the budget, and the initializer of `handle`
  // already adds a sprite to the store.
  HoldBudget budget;
  SpriteStore store{budget};
  SpriteHandle handle = add_sprite(store, *solid_image(4, 4, 0xFFFF0000));
};

TEST_F(Sprites, ASurfaceLivesAsLongAsItsLastSprite) {
  SpriteInit init;
  init.surface = sprite().surface;
  const SpriteHandle twin = insert_sprite(store, init);
  // 2 x 2 pixels take 16 bytes, so 3 are refused, and the sprite keeps the surface that it shares
  // with its twin.
  EXPECT_FALSE(replace_sprite_surface(store, handle, {2, 2, SharedPixels(Bytes(3))}, ""));
  EXPECT_TRUE(remove_sprite(store, handle));
  EXPECT_EQ(store.pictures.surfaces().size(), 1u);
  EXPECT_TRUE(remove_sprite(store, twin));
  EXPECT_TRUE(store.pictures.surfaces().empty() && store.render_nodes.empty());
  // Handles keep growing even when the store has been emptied, so an old handle does not come to
  // mean a new sprite.
  EXPECT_GT(insert_sprite(store, init), twin);
}

// A menu draws one picture in every row: what the scene holds is that picture once.
TEST_F(Sprites, APictureThatManySurfacesShareCountsOnceInWhatTheSceneHolds) {
  const RgbaImage row = *solid_image(2048, 1024, 0xFF00FF00);  // 8 MiB
  // Preparing already puts a surface in the store, before any sprite exists. Counted one by one,
  // these would hold 1600 MiB.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(prepare_sprite(store, row)) << i;
  show(row);
}

// The store holds its pictures against the budget that it is handed. A sprite whose picture
// changes every frame, such as a movie's or the message window's, keeps the one it has when the
// new one does not fit, with one warning until the bound grants a picture again; a new sprite made
// by a call fails alone, and its caller says so.
TEST(SpritePictures, TheBudgetHandedToTheStoreBoundsThemWithOneWarning) {
  HoldBudget budget{{HoldBound::Pictures, 192}};  // three pictures of 4 x 4
  SpriteStore store{budget};
  const LogCapture log("warn");
  const SpriteHandle shown = add_sprite(store, *solid_image(4, 4, 0xFFFF0000));
  // Takes 128 bytes beside the 64 of the first picture, which fills the bound exactly; reaching it
  // is allowed, passing it is not.
  const Result<SpriteInit> other = prepare_sprite(store, *solid_image(4, 8, 0xFF00FF00));
  ASSERT_TRUE(other);
  const RgbaImage wide = *solid_image(8, 4, 0xFF0000FF);
  // The old picture's 64 bytes are given back in the sum, but 192 - 64 + 128 is still 256.
  for (int frame = 0; frame < 3; ++frame)
    EXPECT_FALSE(replace_sprite_surface(store, shown, wide, ""));
  EXPECT_EQ(store.pictures.surfaces().at(find_sprite(store, shown)->surface).size(),
            (PixelSize{4, 4}));
  EXPECT_EQ(log.count("a 8x4 picture for sprite 1 is refused: 256 bytes would pass the 192 bytes "
                      "that the pictures of a scene may hold"),
            1);
  // Nothing is replaced here, so the sum is 192 + 64. The refusal comes back as an error and adds
  // no line to the log.
  const Result<SpriteInit> refused = prepare_sprite(store, *solid_image(4, 4, 0));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "a 4x4 picture does not fit: 256 bytes would pass the 192 "
            "bytes that the pictures of a scene may hold");
  EXPECT_FALSE(create_rgba_sprite_with_placement(store, *solid_image(4, 4, 0), {}, 0, ""));
  EXPECT_EQ(log.lines().size(), 1U);

  // Leaves 64 bytes held, so the 8 x 4 picture now fits in place of the first one, at 128. The 8 x
  // 8 one needs 256 by itself.
  store.pictures.erase_surface(other->surface);
  EXPECT_TRUE(replace_sprite_surface(store, shown, wide, ""));
  EXPECT_FALSE(replace_sprite_surface(store, shown, *solid_image(8, 8, 0), ""));
  EXPECT_EQ(log.count("a 8x8 picture for sprite 1 is refused"), 1) << "a grant re-arms it";
}

// A write to pixels that another surface of the scene holds too copies them first, and the copy
// is held against the pictures bound as any picture is: a filter's, which keeps the unfiltered
// pixels beside it, and a paint's of a picture that another sprite shares.
TEST(SpritePictures, AWriteThatCopiesSharedPixelsIsHeldToTheBound) {
  HoldBudget budget{{HoldBound::Pictures, 192}};  // three pictures of 4 x 4
  SpriteStore store{budget};
  const LogCapture log("warn");
  const SpriteHandle first = add_sprite(store, *solid_image(4, 4, 0xFFFF0000));
  EXPECT_TRUE(apply_sprite_filter(store, first, filter_code(1), "set_filter"));  // a copy
  // The first filter left 128 bytes held, the filtered copy and the unfiltered pixels. This one
  // rewrites the copy, which nothing else shares yet, so the total stays.
  EXPECT_TRUE(apply_sprite_filter(store, first, filter_code(2), "set_filter"));  // in place
  const auto second = create_sprite_from_pixels_copy(store, first, 0, "");       // shared
  ASSERT_TRUE(second);
  // Asked before the paint, which has to copy the shared pixels: 128 + 64 just reaches the bound.
  EXPECT_TRUE(admits_pixel_edit(store, *second, false, "sp_paint"));
  paint_sprite_rect(store, *second, 0, std::nullopt);
  const auto third = create_sprite_from_pixels_copy(store, *second, 0, "");
  ASSERT_TRUE(third);
  // The third sprite shares the second's pixels and costs nothing until it is written to; its copy
  // would make 256.
  EXPECT_FALSE(admits_pixel_edit(store, *third, false, "sp_paint"));
  EXPECT_FALSE(apply_sprite_filter(store, *third, filter_code(1), "set_filter"));
  EXPECT_EQ(find_sprite(store, *third)->filter_kind, filter_code(0));
  EXPECT_EQ(log.count("sp_paint of a 4x4 picture is refused: 256 bytes would pass the 192 bytes "
                      "that the pictures of a scene may hold"),
            1);
  // The refused filter is silent, since no picture has been granted since the warning about the
  // paint.
  EXPECT_EQ(log.lines().size(), 1U);
}

TEST_F(Sprites, TweensRunAndAreCancelledApart) {
  move_sprite_over_time(store, handle, {100, 0, 10}, 1000);
  fade_sprite_alpha(store, handle, 0, 1000);
  advance_sprite_motions(store, 500);
  EXPECT_EQ(sprite().pos.x, 50);
  // Halfway from 255 to 0 is 127.5, rounded up.
  EXPECT_EQ(sprite().alpha(), 128);
  // Setting the alpha directly ends the fade but not the move, which still has to arrive at its
  // depth of 10 below.
  set_sprite_alpha(store, handle, 9);
  advance_sprite_motions(store, ~u32{0});
  EXPECT_EQ(sprite().alpha(), 9);
  EXPECT_EQ(store.render_nodes[sprite().render_node].priority, 10);
  EXPECT_TRUE(store.motions.empty());
}

TEST_F(Sprites, SheetsLoopAndClampToTheirLastCell) {
  show(*solid_image(301, 1, 0));
  set_sprite_cell_size(store, handle, {100, 1});
  SheetAnimation animation{handle, 100, *sheet_axis(sprite())};
  // The first call, at 5, starts the clock, so cells change at 105 and 205. At 305 the sheet
  // starts over: the one column left after three cells of 100 is no cell.
  for (const auto& [now_ms, left] : {std::pair{5, 0}, {104, 0}, {105, 100}, {205, 200}, {305, 0}}) {
    animation_set_cell(animation, store, now_ms);
    EXPECT_EQ(sprite().src_rect.left, left) << now_ms;
  }
  for (const u8 profile : {0, 1}) {
    set_profile_mode(store, profile);
    select_sprite_cell(store, handle, 15, 0);
    // A column far past the end is held to the sheet: profile 0 stops where the last 100 columns
    // begin, 301 - 100 = 201, and profile 1 at the last whole cell, 200.
    EXPECT_EQ(sprite().src_rect.left, 201 - profile);
  }
}

TEST_F(Sprites, HitTestFollowsOffsetsAndAlpha) {
  // The rectangle is clipped to the picture and its right and bottom edges are exclusive, so just
  // the corner pixel is cleared.
  paint_sprite_rect(store, handle, 0, PixelRect{-9, -9, 1, 1});
  sprite().delta.dx = 10;
  EXPECT_TRUE(sprite_contains_point(store, handle, 10, 0, false));
  // With the last argument true a clear pixel is no hit: 10 less the delta of 10 is the cleared
  // column 0.
  EXPECT_FALSE(sprite_contains_point(store, handle, 10, 0, true));
  EXPECT_TRUE(sprite_contains_point(store, handle, 13, 3, true));
  EXPECT_FALSE(sprite_contains_point(store, handle, 14, 3, false));
}

TEST_F(Sprites, WavesRampInAndOut) {
  ASSERT_TRUE(attach_sprite_fx(store, handle, FxKind::Running, 100, {200, 2, 4}));
  ASSERT_TRUE(start_raster_effect(store, 0, {200, 1, 1}, 0));
  advance_sprite_animations(store, 0);
  advance_sprite_animations(store, 50);
  // 50 ms is a quarter of the 200 ms period and half of the 100 ms ramp, so the phase is 0.25 and
  // the sizes 2 and 4 are halved.
  EXPECT_EQ(store.fx[*sprite().fx].wave, (RasterWave{0.25f, 1, 2}));
  // A ramp of 0 ends this wave at the next advance, while the raster effect takes 20 ms from 50 to
  // fade. It still blocks a new one at 60, and no longer at 70.
  attach_sprite_fx(store, handle, FxKind::Stopping, 0);
  stop_raster_effect(store, 20);
  advance_sprite_animations(store, 60);
  EXPECT_EQ(sprite_fx_kind(store, handle), FxKind::None);
  EXPECT_FALSE(start_raster_effect(store, 0, {}, 0));
  advance_sprite_animations(store, 70);
  EXPECT_TRUE(start_raster_effect(store, 0, {}, 0));
}

TEST_F(Sprites, CopiesClipAndBlendByMode) {
  const SpriteHandle blue = add_sprite(store, *solid_image(2, 2, 0x800000FF));
  // The two blends round differently: 255 x 127 / 256 is cut to 126, while dividing by 255 gives
  // 127.
  const std::pair<CopyMode, Texel> cases[] = {{CopyMode::Replace, {0, 0, 255, 128}},
                                              {CopyMode::BlendColor, {126, 0, 127, 255}},
                                              {CopyMode::AlphaOver, {127, 0, 128, 255}}};
  for (const auto& [mode, expected] : cases) {
    // Repainted for each mode, so that no blend builds on the one before.
    paint_sprite_rect(store, handle, *sprite_surface_bytes("#0xFFff0000!"), {});
    // Clipping leaves one pixel. A target x of -1 skips the first source column, leaving one of
    // two for column 0; a source y of -3 skips three target rows, leaving row 3. The neighbours
    // compared below stay red.
    ASSERT_TRUE(
        copy_surface_rect_to_sprite(store, handle, blue, {{-1, 0}, {0, -3}, {9, ~0u}}, mode));
    EXPECT_EQ(at(0, 3), expected);
    EXPECT_EQ(at(1, 3), at(0, 2));
  }
  // Extreme offsets and sizes must end as an empty overlap and not wrap round into the picture.
  EXPECT_FALSE(apply_sprite_mask(store, handle, blue, {{INT32_MIN, 0}, {INT32_MAX, 0}, {~0u, 1}}));
  EXPECT_TRUE(apply_sprite_mask(store, handle, blue, {{}, {}, {1, 1}}));
  // The mask's blue of 255 counts, not its alpha of 128: 255 x 255 / 256 is cut to 254.
  EXPECT_EQ(at(0, 0)[kAlpha], 254);
}

TEST_F(Sprites, FiltersStackAndComeOffTogether) {
  apply_sprite_filter(store, handle, filter_code(2), "set_filter");
  apply_sprite_filter(store, handle, filter_code(1), "set_filter");
  EXPECT_EQ(at(0, 0), (Texel{126, 91, 57, 255}));
  apply_sprite_filter(store, handle, filter_code(20), "set_filter");
  // Both filters go at once, because the pixels kept aside are those from before the first filter.
  EXPECT_EQ(at(0, 0), (Texel{255, 0, 0, 255}));

  apply_sprite_filter(store, handle, filter_code(4), "set_filter");
  // Replacing a filtered picture must also drop the red pixels kept for it, or taking the filter
  // off would bring them back.
  show(*solid_image(4, 4, 0xFF00FF00));
  apply_sprite_filter(store, handle, filter_code(0), "set_filter");
  EXPECT_EQ(at(0, 0), (Texel{0, 255, 0, 255})) << "the picture before the replacement came back";
}

TEST_F(Sprites, BlursSpreadALine) {
  // Values for columns 17 to 23, with the line of 160 at column 20, the fourth entry. Filter 13
  // shares it out as four columns of 40, one before the line and two after it.
  const std::pair<i32, std::vector<int>> cases[] = {{3, {0, 0, 20, 122, 15, 1, 0}},
                                                    {13, {0, 0, 40, 40, 40, 40, 0}},
                                                    {5, {0, 0, 40, 80, 80, 80, 40}}};
  for (const auto& [filter, blues] : cases) {
    show(painted(41, 3, [](u32 x, u32) { return kAlphaBits | (x == 20 ? 160 : 0); }));
    apply_sprite_filter(store, handle, filter_code(filter), "set_filter");
    for (size_t i = 0; i < blues.size(); ++i) EXPECT_EQ(at(17 + i, 1)[kBlue], blues[i]) << filter;
  }
}

}  // namespace
}  // namespace tova::test
