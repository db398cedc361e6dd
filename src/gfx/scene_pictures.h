// The pixel buffers that the scene keeps for a game: the surfaces of its sprites, the unfiltered
// pixels that a filter keeps beside a filtered surface, and the target render's last picture. They
// are held against the pictures bound each once, however many of them share a buffer, and the
// total is kept as buffers come and go, so that asking whether one more picture fits costs a few
// lookups, not a walk over the scene: a script that makes sprites in a loop would otherwise take
// time that grows with the square of their number.
//
// Nothing else changes these buffers: the maps are read through const references, and a surface is
// written through an `Edit`, which counts its pixels again when it ends, as a write to pixels that
// someone else holds gives the surface a buffer of its own.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "gfx/sprite.h"

namespace tova {

class ScenePictures {
 public:
  using Surfaces = std::map<SpriteSurfaceId, SpriteSurface>;
  using Unfiltered = std::map<SpriteHandle, SpriteSurface>;

  // A surface open for writing, or none. Ask what the scene may hold before one is opened, not
  // while it is: its pixels are counted again only when it closes.
  class Edit {
   public:
    Edit(const Edit&) = delete;
    Edit& operator=(const Edit&) = delete;
    ~Edit();

    explicit operator bool() const { return surface_ != nullptr; }
    SpriteSurface& operator*() const { return *surface_; }
    SpriteSurface* operator->() const { return surface_; }

   private:
    friend class ScenePictures;
    Edit(ScenePictures& pictures, SpriteSurface* surface);

    ScenePictures* pictures_;
    SpriteSurface* surface_;
  };

  const Surfaces& surfaces() const { return surfaces_; }
  const Unfiltered& unfiltered() const { return unfiltered_; }
  const std::optional<RgbaImage>& target_result() const { return target_result_; }

  // Inserts the surface under its id, replacing one there.
  void put_surface(SpriteSurface surface);
  void erase_surface(SpriteSurfaceId id);
  Edit edit_surface(SpriteSurfaceId id);

  // The sprite's unfiltered pixels, replacing any that it has.
  void put_unfiltered(SpriteHandle handle, SpriteSurface surface);
  std::optional<SpriteSurface> take_unfiltered(SpriteHandle handle);

  void set_target_result(std::optional<RgbaImage> result);

  // The bytes that the scene holds, each buffer once.
  u64 held_bytes() const { return held_bytes_; }

  // What it would hold with `added` in place of `replaced`, which one of its holders has, and
  // `copied` bytes more in buffers of their own.
  u64 held_with(const SharedPixels& added, const SharedPixels* replaced = nullptr,
                u64 copied = 0) const;

  // Whether another holder of the scene than one has these pixels too.
  bool shared_in_scene(const SharedPixels& pixels) const { return holders(pixels) > 1; }

  // The buffers that the scene holds.
  std::set<const u8*> buffers() const;

 private:
  struct Holding {
    u32 holders = 0;
    u64 bytes = 0;
  };

  u32 holders(const SharedPixels& pixels) const;
  void count(const SharedPixels& pixels);
  void uncount(const SharedPixels& pixels);

  Surfaces surfaces_;
  Unfiltered unfiltered_;
  std::optional<RgbaImage> target_result_;

  // Each buffer, by where its bytes are, with how many of the holders above have it. A buffer that
  // one of them holds is alive, so its address names no other.
  std::unordered_map<const u8*, Holding> buffers_;
  u64 held_bytes_ = 0;
};

}  // namespace tova
