// The running total of what the scene's pictures hold against a walk over all of them, through a
// long random sequence of what the scene does with pictures: made, shared, replaced, filtered,
// painted, copied, rendered into, loaded and removed, some of them refused by a small bound, and
// with some pixels also held outside the scene, as a frame holds them.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "gfx/filters.h"
#include "gfx/pictures.h"
#include "gfx/target_render.h"
#include "support/log_capture.h"

namespace tova::test {
namespace {

class RandomScene {
 public:
  explicit RandomScene(u32 seed) : random_(seed) { store_.target_size = {6, 5}; }

  void step() {
    switch (pick(12)) {
      case 0:
      case 1: made(add(picture())); break;
      case 2:  // a second sprite over the same pixels, or over the same surface
        if (const auto some = any()) {
          if (pick(2) == 0) {
            made(add(*find_sprite_surface(store_, *some)));
          } else {
            SpriteInit init;
            init.surface = find_sprite(store_, *some)->surface;
            made(insert_sprite(store_, init));
          }
        }
        break;
      case 3:
        if (const auto some = any()) {
          const auto other = any();
          const RgbaImage shown =
              other ? RgbaImage(*find_sprite_surface(store_, *other)) : RgbaImage{};
          replace_sprite_surface(store_, *some, pick(2) == 0 ? picture() : shown, "");
        }
        break;
      case 4:
        if (const auto some = any()) {
          constexpr i32 kFilters[] = {0, 1, 2, 4, 14, 20};
          apply_sprite_filter(store_, *some, filter_code(kFilters[pick(6)]), "set_filter");
        }
        break;
      case 5:
        if (const auto some = any(); some && admits_pixel_edit(store_, *some, false, "sp_paint"))
          paint_sprite_rect(store_, *some, random_(), PixelRect{0, 0, 2, 2});
        break;
      case 6:
        if (const auto to = any(), from = any();
            to && from && admits_pixel_edit(store_, *to, false, "patch")) {
          copy_surface_rect_to_sprite(store_, *to, *from, {{1, 0}, {0, 0}, {3, 3}},
                                      CopyMode::AlphaOver);
        }
        break;
      case 7:
        if (const auto some = any()) {
          if (const auto copy = create_sprite_from_pixels_copy(store_, *some, 0, "")) made(*copy);
        }
        break;
      case 8:
        if (const auto parent = any()) {
          store_.target_list = {*parent};
          run_target_render(store_, *parent, "sp_target_render_run");
        }
        break;
      case 9:
        if (pick(2) == 0) {
          restore_target_result(store_, picture());
        } else if (const auto some = any()) {
          const SpriteSurface& surface = *find_sprite_surface(store_, *some);
          const SharedPixels kept = pick(2) == 0 ? surface.pixels : picture(surface.size()).pixels;
          restore_sprite_surface(store_, *some, filter_code(1), kept);
        }
        break;
      case 10:  // a frame, a save or a presenter keeps these pixels a while
        if (const auto some = any()) outside_.push_back(find_sprite_surface(store_, *some)->pixels);
        if (outside_.size() > 4) outside_.erase(outside_.begin());
        break;
      default:
        if (const auto some = any()) {
          remove_sprite(store_, *some);
          std::erase(sprites_, *some);
        }
    }
  }

  // What the scene holds, as it keeps it and as a walk finds it.
  void expect_counted() const {
    ASSERT_EQ(store_.pictures.held_bytes(), walked());
    std::map<SpriteSurfaceId, u32> drawn_from;
    for (const auto& [handle, sprite] : store_.sprites) ++drawn_from[sprite.surface];
    for (const auto& [id, users] : drawn_from) ASSERT_EQ(store_.surface_sprites.at(id), users);
    ASSERT_EQ(store_.surface_sprites.size(), drawn_from.size());
    for (const auto& [id, surface] : store_.pictures.surfaces())
      ASSERT_TRUE(drawn_from.contains(id));
  }

  // What a new picture, or one that the scene shows already, would make it hold, in place of a
  // sprite's picture or beside them all.
  void expect_asked_as_walked() {
    const auto some = any();
    const SpriteSurface* replaced = some ? find_sprite_surface(store_, *some) : nullptr;
    if (pick(2) == 0) replaced = nullptr;
    const auto other = any();
    const RgbaImage added =
        other && pick(2) == 0 ? RgbaImage(*find_sprite_surface(store_, *other)) : picture();

    ASSERT_EQ(store_.pictures.held_with(added.pixels, replaced ? &replaced->pixels : nullptr),
              walked(replaced, &added.pixels));
  }

 private:
  // The bytes of every distinct buffer that a walk over the scene's holders finds, leaving one
  // surface out or one picture more: the reference for the running total.
  u64 walked(const SpriteSurface* replaced = nullptr, const SharedPixels* added = nullptr) const {
    std::set<const u8*> seen;
    u64 held = 0;
    const auto visit = [&](const SharedPixels& pixels) {
      if (seen.insert(pixels.data()).second) held += pixels.size();
    };
    for (const auto& [id, surface] : store_.pictures.surfaces()) {
      if (&surface != replaced) visit(surface.pixels);
    }
    for (const auto& [handle, surface] : store_.pictures.unfiltered()) visit(surface.pixels);
    if (const auto& result = store_.pictures.target_result()) visit(result->pixels);
    if (added != nullptr) visit(*added);
    return held;
  }

  u32 pick(u32 choices) { return static_cast<u32>(random_() % choices); }

  RgbaImage picture(std::optional<PixelSize> size = std::nullopt) {
    const PixelSize side = size.value_or(PixelSize{1 + pick(8), 1 + pick(8)});
    return noise(side.width, side.height, static_cast<u32>(random_()));
  }

  std::optional<SpriteHandle> add(const RgbaImage& image) {
    return create_rgba_sprite_with_placement(store_, image, {}, 0, "");
  }

  void made(std::optional<SpriteHandle> handle) {
    if (handle) sprites_.push_back(*handle);
  }

  std::optional<SpriteHandle> any() {
    if (sprites_.empty()) return std::nullopt;
    return sprites_[pick(static_cast<u32>(sprites_.size()))];
  }

  std::mt19937 random_;
  HoldBudget budget_{{HoldBound::Pictures, 4096}};  // some sixteen of the pictures
  SpriteStore store_{budget_};
  std::vector<SpriteHandle> sprites_;
  std::vector<SharedPixels> outside_;
};

TEST(ScenePictures, TheRunningTotalIsWhatAWalkOverThePicturesFinds) {
  const LogCapture log("warn");
  for (u32 seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    RandomScene scene(seed);
    for (int step = 0; step < 1000; ++step) {
      scene.step();
      scene.expect_counted();
      scene.expect_asked_as_walked();
      if (testing::Test::HasFatalFailure()) return;
    }
  }
  EXPECT_GT(log.count("that the pictures of a scene may hold"), 0) << "the bound refused some";
}

}  // namespace
}  // namespace tova::test
