/*
 * Creates, refills and removes sprites together with the surfaces they draw from, and holds their
 * pictures against the budget. Creation runs in two stages: a checked picture becomes a surface
 * and a SpriteInit, then insert_sprite turns that record into a sprite with a render node and
 * counts it as a user of the surface. remove_sprite lowers that count and erases the surface with
 * its last user, so a sprite must be added and removed through these two.
 */
#include "gfx/sprite_store.h"

#include <algorithm>
#include <cstdlib>

#include "base/arithmetic.h"
#include "base/hold_budget.h"
#include "base/log.h"

namespace tova {
namespace {

// Raises only the sides and adds no pixels: 0x5 becomes 1x5, and if it has no bytes
// new_rgba_surface then refuses it for its byte count.
RgbaImage with_nonzero_sides(RgbaImage image) {
  return {std::max(image.width, 1u), std::max(image.height, 1u), std::move(image.pixels)};
}

// The id and size are read before the surface is moved into the store. Until insert_sprite runs,
// the new surface has no entry in surface_sprites.
Result<SpriteInit> surface_sprite_init(SpriteStore& store, RgbaImage image) {
  SpriteSurface surface = TOVA_TRY(new_rgba_surface(store.surface_ids.take(), 1, std::move(image)));
  SpriteInit init;
  init.surface = surface.id;
  init.tex_size = init.cell_size = surface.size();
  insert_sprite_surface(store, std::move(surface));
  return init;
}

// The sprites that passes of the frame make (the message window's, the history window's) ask
// again each frame, so a refusal warns once until the bound grants again.
std::optional<SpriteInit> prepare_placed_sprite(SpriteStore& store, RgbaImage image, Vec3f pos,
                                                i32 priority_base, std::string name) {
  image = with_nonzero_sides(std::move(image));
  // Asked before the surface is made, so a refusal adds no surface and uses up no id.
  if (!admits_picture(store, image,
                      fmt::format("a {}x{} picture for a new sprite", image.width, image.height))) {
    return std::nullopt;
  }
  auto init = surface_sprite_init(store, std::move(image));
  if (!init) return std::nullopt;
  init->pos = pos;
  init->priority_base = priority_base;
  init->source_name = std::move(name);
  return std::move(*init);
}

}  // namespace

// IdCounter calls this instead of handing out the largest value of its type, so the counter does
// not wrap round to ids already given.
void stop_on_exhausted_ids(std::string_view what) {
  TOVA_ERROR(kSpriteLog, "{} space exhausted", what);
  std::exit(EXIT_FAILURE);
}

const SpriteSurface* find_sprite_surface(const SpriteStore& store, SpriteHandle handle) {
  const Sprite* sprite = find_sprite(store, handle);
  return sprite ? find_in(store.pictures.surfaces(), sprite->surface) : nullptr;
}

ScenePictures::Edit edit_sprite_surface(SpriteStore& store, SpriteHandle handle) {
  const Sprite* sprite = find_sprite(store, handle);
  return store.pictures.edit_surface(sprite ? sprite->surface : SpriteSurfaceId{});
}

SpriteHandle insert_sprite(SpriteStore& store, SpriteInit init) {
  const SpriteHandle handle = store.sprite_ids.take();
  Sprite& sprite = store.sprites[handle];
  // The first user creates the entry, which starts from 0; remove_sprite counts back down.
  ++store.surface_sprites[init.surface];
  sprite.handle = handle;
  sprite.render_node = store.node_ids.take();
  sprite.source_kind = init.source_kind;
  sprite.source_arg = init.source_arg;
  sprite.surface = init.surface;
  sprite.filter_kind = init.filter_kind;
  sprite.profile = store.profile;
  // Adjusted before the default rectangle is taken from the cell size. Without a src_rect the
  // sprite shows one cell, not the whole texture: a 256x128 sheet with 64x64 cells shows 0,0 to
  // 64,64.
  init.tex_size = init.tex_size.at_least_one();
  init.cell_size = init.cell_size.at_least_one();
  sprite.src_rect = init.src_rect.value_or(PixelRect::whole(init.cell_size));
  // Comes after the other reads of init, which it moves from, and before draw_priority, which
  // reads the finished sprite.
  static_cast<SpriteState&>(sprite) = std::move(init);
  store.render_nodes[sprite.render_node] = {sprite.render_node, handle, draw_priority(sprite)};
  return handle;
}

bool remove_sprite(SpriteStore& store, SpriteHandle handle) {
  // The record is taken out of the map whole, so its effect, node and surface ids are still at
  // hand for the cleanup below.
  const std::optional<Sprite> sprite = take_from(store.sprites, handle);
  if (!sprite) return false;
  if (sprite->fx) store.fx.erase(*sprite->fx);
  store.motions.erase(handle);
  store.pictures.take_unfiltered(handle);
  store.render_nodes.erase(sprite->render_node);
  // The surface goes with the last sprite that draws from it.
  if (u32& users = store.surface_sprites[sprite->surface]; users > 1) {
    --users;
  } else {
    // This was the last user. A surface that was never counted also ends here, since the lookup
    // above makes its entry with 0.
    store.surface_sprites.erase(sprite->surface);
    store.pictures.erase_surface(sprite->surface);
  }
  return true;
}

bool admits_picture(SpriteStore& store, const RgbaImage& image, std::string_view what) {
  return store.budget->admits(HoldBound::Pictures, store.pictures.held_with(image.pixels), what);
}

bool admits_pixel_edit(SpriteStore& store, SpriteHandle handle, bool keeping_them,
                       std::string_view what) {
  const SpriteSurface* surface = find_sprite_surface(store, handle);
  // A write that needs no copy adds nothing to what is held, so the budget is not asked.
  if (!surface || !(keeping_them || store.pictures.shared_in_scene(surface->pixels))) return true;
  // No new picture comes in; the size of this one's pixels is added for the copy.
  const u64 held = store.pictures.held_with({}, nullptr, surface->pixels.size());
  // try_admit and warn_refused stand in for admits here, so the message is put together only on a
  // refusal.
  const Result<> fits = store.budget->try_admit(HoldBound::Pictures, held);
  if (!fits) {
    store.budget->warn_refused(
        HoldBound::Pictures,
        fmt::format("{} of a {}x{} picture", what, surface->width, surface->height), fits.error());
  }
  return fits.has_value();
}

Result<SpriteSurface> new_rgba_surface(SpriteSurfaceId id, u64 revision, RgbaImage image) {
  // The product of two 32-bit sides fits a u64, but the byte count may not, so the limit is
  // divided before anything is multiplied by kBytesPerPixel.
  const u64 pixels = u64{image.width} * image.height;
  if (pixels > std::numeric_limits<u64>::max() / kBytesPerPixel) {
    return fail("RGBA sprite dimensions overflow: {}x{}", image.width, image.height);
  }
  // Needs its own test: a 0x5 picture with no bytes would pass the size comparison below, as 0
  // equals 0.
  if (pixels == 0) {
    return fail("RGBA sprite dimensions must be nonzero: {}x{}", image.width, image.height);
  }
  if (image.pixels.size() != pixels * kBytesPerPixel) {
    return fail("RGBA sprite surface {} has {} bytes, expected {} for {}x{}", id,
                image.pixels.size(), pixels * kBytesPerPixel, image.width, image.height);
  }
  return SpriteSurface{std::move(image), id, revision};
}

void insert_sprite_surface(SpriteStore& store, SpriteSurface surface) {
  store.pictures.put_surface(std::move(surface));
}

// Unlike the create functions it does not raise zero sides, so such a picture comes back as a
// failure from new_rgba_surface.
Result<SpriteInit> prepare_sprite(SpriteStore& store, RgbaImage image) {
  const u64 held = store.pictures.held_with(image.pixels);
  if (auto fits = store.budget->try_admit(HoldBound::Pictures, held); !fits) {
    return fail("a {}x{} picture does not fit: {}", image.width, image.height, fits.error());
  }
  return surface_sprite_init(store, std::move(image));
}

std::optional<SpriteHandle> create_rgba_sprite_with_placement(SpriteStore& store, RgbaImage image,
                                                              Vec3f pos, i32 priority_base,
                                                              std::string name) {
  auto init = prepare_placed_sprite(store, std::move(image), pos, priority_base, std::move(name));
  if (!init) return std::nullopt;
  init->draw_flag = true;
  return insert_sprite(store, std::move(*init));
}

std::optional<SpriteHandle> create_rgba_sprite(SpriteStore& store, u32 source_arg, RgbaImage image,
                                               Vec3f pos, i32 priority_base, std::string name) {
  auto init = prepare_placed_sprite(store, std::move(image), pos, priority_base, std::move(name));
  if (!init) return std::nullopt;
  init->source_kind = SpriteSource::Movie;
  init->source_arg = source_arg;
  return insert_sprite(store, std::move(*init));
}

std::optional<SpriteHandle> create_sprite_from_pixels_copy(SpriteStore& store, SpriteHandle source,
                                                           i32 priority_base, std::string name) {
  const SpriteSurface* surface = find_sprite_surface(store, source);
  if (!surface) return std::nullopt;
  // A surface was found, so the source sprite exists and this lookup is not null. Only the image
  // part of the surface is passed on; the new sprite gets a surface id of its own, at revision 1.
  return create_rgba_sprite_with_placement(store, *surface, find_sprite(store, source)->pos,
                                           priority_base, std::move(name));
}

bool replace_sprite_surface(SpriteStore& store, SpriteHandle handle, RgbaImage image,
                            std::string name) {
  Sprite* sprite = find_sprite(store, handle);
  if (!sprite) return false;
  const SpriteSurface* old = find_in(store.pictures.surfaces(), sprite->surface);
  image = with_nonzero_sides(std::move(image));
  // The old pixels are passed along as the ones being replaced, so that the swap is not judged as
  // if both pictures had to stay.
  if (!store.budget->admits(
          HoldBound::Pictures, store.pictures.held_with(image.pixels, old ? &old->pixels : nullptr),
          fmt::format("a {}x{} picture for sprite {}", image.width, image.height, handle.value))) {
    return false;
  }
  // The id stays the same, so the revision tells new pixels from old: 7 becomes 8, and it starts
  // at 1 when there was no surface. It saturates rather than wrap to a lower number.
  auto surface = new_rgba_surface(sprite->surface, old ? saturating_add<u64>(old->revision, 1) : 1,
                                  std::move(image));
  if (!surface) return false;
  // Nothing of the sprite is written before this point, so a refused picture leaves it as it was.
  // The sizes are read before the surface is moved away.
  sprite->tex_size = sprite->cell_size = surface->size();
  sprite->src_rect = PixelRect::whole(surface->size());
  sprite->source_name = std::move(name);
  insert_sprite_surface(store, std::move(*surface));
  // Otherwise taking a filter off would bring the previous picture back.
  store.pictures.take_unfiltered(handle);
  return true;
}

// The store's copy serves sprites inserted later, and the loop brings the present ones into line.
// Their src_rect stays until select_sprite_cell next works it out under the new profile.
void set_profile_mode(SpriteStore& store, u8 profile) {
  if (store.profile == profile) return;
  store.profile = profile;
  for (auto& [handle, sprite] : store.sprites) sprite.profile = profile;
}

}  // namespace tova
