/*
 * Keeps a count of holders for each pixel buffer, and a byte total that changes only when a buffer
 * gains its first holder or loses its last. Each way of storing or removing a picture pairs
 * `count` with `uncount`, so the total stays right without a walk over the maps.
 */
#include "gfx/scene_pictures.h"

#include "base/arithmetic.h"
#include "base/lookup.h"

namespace tova {

ScenePictures::Edit::Edit(ScenePictures& pictures, SpriteSurface* surface)
    : pictures_(&pictures), surface_(surface) {
  // The old buffer must be uncounted before the write, as the surface may leave with another one,
  // which the destructor counts.
  if (surface_) pictures_->uncount(surface_->pixels);
}

ScenePictures::Edit::~Edit() {
  if (surface_) pictures_->count(surface_->pixels);
}

void ScenePictures::put_surface(SpriteSurface surface) {
  // Counting the new pixels before uncounting the old keeps a buffer that both share from dropping
  // to no holders in between.
  count(surface.pixels);
  const SpriteSurfaceId id = surface.id;
  if (const auto [place, made] = surfaces_.try_emplace(id, std::move(surface)); !made) {
    uncount(place->second.pixels);
    place->second = std::move(surface);  // not moved from when nothing was made
  }
}

void ScenePictures::erase_surface(SpriteSurfaceId id) {
  if (const auto surface = take_from(surfaces_, id)) uncount(surface->pixels);
}

ScenePictures::Edit ScenePictures::edit_surface(SpriteSurfaceId id) {
  return Edit(*this, find_in(surfaces_, id));
}

void ScenePictures::put_unfiltered(SpriteHandle handle, SpriteSurface surface) {
  count(surface.pixels);
  if (const auto old = take_from(unfiltered_, handle)) uncount(old->pixels);
  unfiltered_.emplace(handle, std::move(surface));
}

std::optional<SpriteSurface> ScenePictures::take_unfiltered(SpriteHandle handle) {
  auto surface = take_from(unfiltered_, handle);
  if (surface) uncount(surface->pixels);
  return surface;
}

void ScenePictures::set_target_result(std::optional<RgbaImage> result) {
  if (result) count(result->pixels);
  if (target_result_) uncount(target_result_->pixels);
  target_result_ = std::move(result);
}

u64 ScenePictures::held_with(const SharedPixels& added, const SharedPixels* replaced,
                             u64 copied) const {
  u64 held = held_bytes_;
  const bool replaces_one = replaced != nullptr && !replaced->empty();
  // Bytes are freed only if the replaced picture is the sole holder. With 100 held and a sole 40
  // replaced, 30 new bytes give 90; putting the same buffer back gives 60 + 40 = 100, as `others`
  // falls to 0.
  if (replaces_one && holders(*replaced) == 1) held -= replaced->size();
  u32 others = holders(added);
  if (replaces_one && replaced->shares_with(added) && others > 0) --others;
  if (others == 0) held += added.size();
  return saturating_add(held, copied);
}

std::set<const u8*> ScenePictures::buffers() const {
  std::set<const u8*> buffers;
  for (const auto& [data, holding] : buffers_) buffers.insert(data);
  return buffers;
}

u32 ScenePictures::holders(const SharedPixels& pixels) const {
  if (pixels.empty()) return 0;
  const Holding* holding = find_in(buffers_, pixels.data());
  return holding != nullptr ? holding->holders : 0;
}

// An empty buffer holds nothing, and its address may be any other's.
void ScenePictures::count(const SharedPixels& pixels) {
  if (pixels.empty()) return;
  Holding& holding = buffers_[pixels.data()];
  if (holding.holders++ == 0) {
    holding.bytes = pixels.size();
    held_bytes_ += holding.bytes;
  }
}

void ScenePictures::uncount(const SharedPixels& pixels) {
  if (pixels.empty()) return;
  const auto found = buffers_.find(pixels.data());
  if (found == buffers_.end()) return;
  // The entry must go with its last holder, because a later buffer may get the same address with
  // another size.
  if (--found->second.holders == 0) {
    held_bytes_ -= found->second.bytes;
    buffers_.erase(found);
  }
}

}  // namespace tova
