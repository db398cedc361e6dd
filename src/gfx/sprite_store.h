// The scene model: sprites, the surfaces they share, their drawing order and their timed effects.
// Handles are never reused. An operation that returns a bool gives false, and changes nothing, when
// the sprite does not exist. More operations are in sprite_ops.h, sprite_motions.h,
// sprite_transitions.h, sprite_fx.h, surface_ops.h, filters.h and target_render.h.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/hold_budget.h"
#include "base/lookup.h"
#include "base/result.h"
#include "gfx/scene_pictures.h"
#include "gfx/sprite.h"
#include "gfx/sprite_fx.h"
#include "gfx/sprite_motions.h"
#include "gfx/sprite_transitions.h"

namespace tova {

// Logs "{what} space exhausted" and ends the program.
[[noreturn]] void stop_on_exhausted_ids(std::string_view what);

template <typename Id>
class IdCounter {
 public:
  explicit IdCounter(std::string_view what) : what_(what) {}

  Id take() {
    if (next_ == std::numeric_limits<decltype(next_)>::max()) stop_on_exhausted_ids(what_);
    return {next_++};
  }

 private:
  std::string_view what_;
  decltype(Id::value) next_ = 1;
};

struct SpriteStore {
  // The scene's pictures are held against the pictures bound of a budget that outlives it.
  explicit SpriteStore(HoldBudget& held_against) : budget(&held_against) {}

  HoldBudget* budget;
  std::map<SpriteHandle, Sprite> sprites;
  ScenePictures pictures;  // the surfaces, the unfiltered pixels and the target render's picture
  // How many sprites draw from each surface id, so that removing one asks no walk over the others.
  std::unordered_map<SpriteSurfaceId, u32> surface_sprites;
  std::map<RenderNodeId, RenderNode> render_nodes;
  std::map<SpriteTransitionHandle, SpriteTransition> transitions;
  std::map<SpriteFxHandle, SpriteFx> fx;
  std::map<SpriteHandle, SpriteMotion> motions;
  u8 profile = 0;

  // Once a sprite has been drawn in copy mode, every later one is drawn opaque and untinted.
  bool opaque = false;
  bool untinted = false;

  std::optional<SceneRaster> raster;
  bool raster_latch = false;
  bool raster_stop_requested = false;
  std::optional<u32> phase_timer_start_ms;  // one wave cycle serves all effects
  u32 fx_clock_ms = 0;

  static constexpr u32 kMaxTargets = 4096;  // as many as a save holds
  std::vector<SpriteHandle> target_list;
  PixelSize target_size{1280, 720};

  IdCounter<SpriteHandle> sprite_ids{"sprite handle"};
  IdCounter<RenderNodeId> node_ids{"render node id"};
  IdCounter<SpriteSurfaceId> surface_ids{"sprite surface id"};
  IdCounter<SpriteFxHandle> fx_ids{"sprite fx handle"};
  IdCounter<SpriteTransitionHandle> transition_ids{"sprite transition handle"};
};

inline Sprite* find_sprite(SpriteStore& store, SpriteHandle handle) {
  return find_in(store.sprites, handle);
}
inline const Sprite* find_sprite(const SpriteStore& store, SpriteHandle handle) {
  return find_in(store.sprites, handle);
}

// The surface that a sprite draws from, or null.
const SpriteSurface* find_sprite_surface(const SpriteStore& store, SpriteHandle handle);

// The same, to write into; none without it. See `ScenePictures::Edit`.
ScenePictures::Edit edit_sprite_surface(SpriteStore& store, SpriteHandle handle);

SpriteHandle insert_sprite(SpriteStore& store, SpriteInit init);

// Its effect, motion and unfiltered pixels go with it, and its surface unless that is shared.
bool remove_sprite(SpriteStore& store, SpriteHandle handle);

// The pixel buffers that the scene holds, each once however many surfaces share it.
inline std::set<const u8*> held_pixel_buffers(const SpriteStore& store) {
  return store.pictures.buffers();
}

// Whether the scene may hold `image` beside what it holds, each buffer once; a refusal is warned of
// as "{what} is refused: ...", once until the bound next grants.
bool admits_picture(SpriteStore& store, const RgbaImage& image, std::string_view what);

// Whether the sprite's pixels may be written. A write copies them first while another surface of
// the scene holds them too, or while they are to be kept as they are beside the written ones
// (`keeping_them`), and that copy must fit the pictures bound; a refusal is warned of as "{what} of
// a WxH picture is refused: ...", once until the bound next grants. A sprite without pixels has
// nothing to copy.
bool admits_pixel_edit(SpriteStore& store, SpriteHandle handle, bool keeping_them,
                       std::string_view what);

// Checks that the picture has pixels, and as many as its size says.
Result<SpriteSurface> new_rgba_surface(SpriteSurfaceId id, u64 revision, RgbaImage image);
void insert_sprite_surface(SpriteStore& store, SpriteSurface surface);

// Makes the picture a new surface and gives the record for a sprite that shows all of it, for the
// caller to fill in and pass to `insert_sprite`. A picture that the pictures bound refuses is the
// failure, which the caller reports as its item's.
Result<SpriteInit> prepare_sprite(SpriteStore& store, RgbaImage image);

// A smoothed sprite that shows the picture, whose pixels are shared, not copied.
std::optional<SpriteHandle> create_rgba_sprite_with_placement(SpriteStore& store, RgbaImage image,
                                                              Vec3f pos, i32 priority_base,
                                                              std::string name);

// The same for the picture of the movie `source_arg`, which is not smoothed.
std::optional<SpriteHandle> create_rgba_sprite(SpriteStore& store, u32 source_arg, RgbaImage image,
                                               Vec3f pos, i32 priority_base, std::string name);

// A new sprite with the whole picture of `source`, at its position.
std::optional<SpriteHandle> create_sprite_from_pixels_copy(SpriteStore& store, SpriteHandle source,
                                                           i32 priority_base, std::string name);

// New pixels under the same surface id; the sprite shows all of them. A picture that the pictures
// bound refuses leaves the old one, with one warning until the bound next grants one: movies, the
// message window and the history window ask again every frame.
bool replace_sprite_surface(SpriteStore& store, SpriteHandle handle, RgbaImage image,
                            std::string name);

void set_profile_mode(SpriteStore& store, u8 profile);

}  // namespace tova
