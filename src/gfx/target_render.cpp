#include "gfx/target_render.h"

#include <fmt/format.h>

#include "base/arithmetic.h"
#include "gfx/compositor.h"
#include "gfx/scene.h"
#include "gfx/sprite_draw.h"
#include "gfx/surface_ops.h"

namespace tova {
namespace {

// What committing a result of `size` copies: the parent's pixels, where another surface of the
// scene shows them too and the result fits in them.
u64 commit_copies(const SpriteStore& store, SpriteHandle parent, PixelSize size) {
  const SpriteSurface* surface = find_sprite_surface(store, parent);
  const bool fits = surface && surface->width >= size.width && surface->height >= size.height;
  return fits && store.pictures.shared_in_scene(surface->pixels) ? surface->pixels.size() : 0;
}

// The render, once the pictures bound has room for its picture, in place of the last, and for
// `copied` bytes more.
bool render(SpriteStore& store, std::string_view what, u64 copied) {
  const PixelSize size = store.target_size.at_least_one();
  const std::optional<RgbaImage>& last = store.pictures.target_result();
  const u64 result = u64{size.width} * size.height * kBytesPerPixel;
  const u64 held =
      store.pictures.held_with({}, last ? &last->pixels : nullptr, saturating_add(result, copied));
  if (!store.budget->admits(HoldBound::Pictures, held,
                            fmt::format("{} of a {}x{} picture", what, size.width, size.height))) {
    // The last picture shows other sprites, or the same ones as they were.
    store.pictures.set_target_result(std::nullopt);
    store.opaque = store.untinted = false;
    return false;
  }
  SceneFrame scene{.status_text = "QEL temporary target",
                   .clear_color = {0, 0, 0, 0},
                   .width = size.width,
                   .height = size.height};
  for (const SpriteHandle handle : store.target_list) {
    const Sprite* sprite = find_sprite(store, handle);
    if (!sprite || sprite->transition != 0 || sprite->locked) continue;
    if (const auto draw = emit_sprite_draw(*sprite, store)) scene.commands.emplace_back(*draw);
  }
  store.opaque = store.untinted = false;
  collect_textures(scene, store);
  store.pictures.set_target_result(rasterize_frame(scene, true));
  return true;
}

}  // namespace

bool render_target_sprites(SpriteStore& store, std::string_view what) {
  return render(store, what, 0);
}

bool run_target_render(SpriteStore& store, SpriteHandle parent, std::string_view what) {
  if (!find_sprite(store, parent)) return false;
  // Asked together, so that a render that fits does not grant what its copy is then refused.
  const u64 copied = commit_copies(store, parent, store.target_size.at_least_one());
  return render(store, what, copied) && commit_target_render(store, parent, what);
}

void restore_target_result(SpriteStore& store, std::optional<RgbaImage> result) {
  const std::optional<RgbaImage>& last = store.pictures.target_result();
  if (result && !store.budget->admits(
                    HoldBound::Pictures,
                    store.pictures.held_with(result->pixels, last ? &last->pixels : nullptr),
                    fmt::format("a loaded {}x{} picture of the target render", result->width,
                                result->height))) {
    result.reset();
  }
  store.pictures.set_target_result(std::move(result));
}

bool commit_target_render(SpriteStore& store, SpriteHandle parent, std::string_view what) {
  if (!find_sprite(store, parent)) return false;
  const SpriteSurface* surface = find_sprite_surface(store, parent);
  const std::optional<RgbaImage>& result = store.pictures.target_result();
  if (!surface || !result || surface->width < result->width || surface->height < result->height) {
    return true;
  }
  // Pixels that another surface shows are copied, not cleared under it.
  if (!admits_pixel_edit(store, parent, false, what)) return false;
  const auto edit = edit_sprite_surface(store, parent);
  const Vec2i margin{static_cast<i32>((edit->width - result->width) / 2),
                     static_cast<i32>((edit->height - result->height) / 2)};
  std::ranges::fill(edit->pixels.overwrite(edit->pixels.size()), 0);
  copy_image_rect_into_surface(*edit, *result, {margin, {}, {result->width, result->height}},
                               CopyMode::Replace);
  return true;
}

}  // namespace tova
