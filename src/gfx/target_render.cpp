#include "gfx/target_render.h"

#include "gfx/compositor.h"
#include "gfx/scene.h"
#include "gfx/sprite_draw.h"
#include "gfx/surface_ops.h"

namespace tova {

void render_target_sprites(SpriteStore& store) {
  const PixelSize size = store.target_size.at_least_one();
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
  store.target_result = rasterize_frame(scene, true);
}

bool commit_target_render(SpriteStore& store, SpriteHandle parent) {
  if (!find_sprite(store, parent)) return false;
  SpriteSurface* surface = find_sprite_surface(store, parent);
  const std::optional<RgbaImage>& result = store.target_result;
  if (!surface || !result || surface->width < result->width || surface->height < result->height) {
    return true;
  }
  const Vec2i margin{static_cast<i32>((surface->width - result->width) / 2),
                     static_cast<i32>((surface->height - result->height) / 2)};
  surface->pixels = SharedPixels(Bytes(surface->pixels.size()));
  copy_image_rect_into_surface(*surface, *result, {margin, {}, {result->width, result->height}},
                               CopyMode::Replace);
  return true;
}

}  // namespace tova
