// Scripts name sprites by slot numbers. A slot's record says which sprite it shows and how the
// script placed it. These are the records, and the one door through which they are made; the
// operations on them are in slot_alpha.h, slot_position.h, slot_clearing.h and sprite_links.h.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "assets/asset_resolver.h"
#include "base/hold_budget.h"
#include "base/lookup.h"
#include "gfx/sprite.h"
#include "movie/movie_handle.h"
#include "stage/task_pool.h"

namespace tova {

inline constexpr i32 kAllSlots = -1;

// Sprites of one priority lane lie this far from those of the next.
inline constexpr i32 kPriorityLaneStep = 134;

// An ordinary slot number, or an index with a layer of 1 or 2 in the top byte of the same value.
struct LayeredIndex {
  static constexpr std::optional<LayeredIndex> from_value(i32 value) {
    constexpr i32 kIndexLimit = 10000;
    const i32 layer = value >> 24;
    const i32 index = layer == 1 || layer == 2 ? value & 0xFFFF : value;
    if (index < 0 || index >= kIndexLimit) return std::nullopt;
    return LayeredIndex{layer, index};
  }

  i32 layer = 0;
  i32 index = 0;
};

// How the script gave a position. The numbers are the argument counts of the two calls.
enum class PlacementMode : u8 {
  Grid = 4,    // a column of twenty and a vertical code
  Pixels = 5,  // in 1280 x 720
};

// The call's own arguments, and the picture that they placed.
struct SlotPlacement {
  PlacementMode mode = PlacementMode::Pixels;
  i32 x = 0;
  i32 y = 0;
  i32 z = 0;
  PixelSize size;
  Vec2i origin;
};

// A slot's place in the native space of 1920 x 1080.
struct SlotNative {
  Vec3f pos;
  i32 raw_scale = 100;               // percent
  bool project_native_draw = false;  // the sprite keeps native coordinates and is drawn scaled
};

// A change that is spread over a span of time.
template <typename Amount>
struct TimedDelta {
  bool is_running(u32 now_ms) const { return now_ms - start_ms < duration_ms; }
  u32 remaining_ms(u32 now_ms) const {
    return is_running(now_ms) ? start_ms + duration_ms - now_ms : 0;
  }
  float progress(u32 now_ms) const {
    if (!is_running(now_ms)) return 1;
    return static_cast<float>(now_ms - start_ms) / static_cast<float>(duration_ms);
  }

  SpriteHandle handle;  // it counts only while the slot shows this sprite
  Amount amount{};
  u32 start_ms = 0;
  u32 duration_ms = 0;
};

struct SlotAlpha {
  std::optional<i32> base;  // as the script last set it
  i32 final_delta = 0;      // the sum of the deltas that have ended
  std::vector<TimedDelta<i32>> active_deltas;
  std::vector<TimedDelta<i32>> pending_deltas;  // waiting for the slot's next sprite
};

// How a child differs from the parent that it follows.
struct ChildLink {
  Vec2i offset;
  Vec2f scale_delta;
  std::array<i16, 4> color_delta{};  // red, green, blue, alpha
  Vec3f rotation_delta;

  bool operator==(const ChildLink&) const = default;
};

struct RetiredSprite {
  SpriteHandle handle;
  u32 due_ms = 0;
};

struct MovieSlotRecord {
  MSpriteHandle handle;
  bool locked = false;  // the script sets it; it changes nothing
};

struct SpriteSlot {
  std::optional<SpriteHandle> sprite;
  std::optional<MovieSlotRecord> movie;  // when the sprite shows one
  std::optional<SpriteHandle> retiring;  // the old picture, kept for a transition
  std::optional<SpriteTransitionHandle> transition;
  std::optional<TaskHandle> animation;
  std::optional<SlotPlacement> placement;
  std::optional<SlotNative> native;
  std::optional<i32> raw_scale;  // percent, as the script gave it
  u32 aspect_type = 0;
  SlotAlpha alpha;
  std::vector<TimedDelta<Vec3f>> active_position_deltas;  // in native units
  std::vector<RetiredSprite> retired_sprites;
  std::optional<Asset> queued_named_animation;  // for the slot's next sprite
  std::optional<ChildLink> link;
};

// The records of the slots that the script has used, in slot order. Only `make` adds one, within
// the bound of the sprite slots, so that no call can fill slots past it by forgetting to ask; a
// call that only reads a slot finds its record and makes none.
class SpriteSlots {
 public:
  using Records = std::map<i32, SpriteSlot>;

  // The record of `slot`, made when there is none and the bound has room for one more; null when it
  // has not, which is warned of once, as "{maker} slot={slot} is refused: ...", until the bound
  // next grants one. `maker` names the call that keeps something for the slot.
  SpriteSlot* make(i32 slot, HoldBudget& budget, std::string_view maker);

  SpriteSlot* find(i32 slot) { return find_in(records_, slot); }
  const SpriteSlot* find(i32 slot) const { return find_in(records_, slot); }
  bool contains(i32 slot) const { return records_.contains(slot); }
  size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  void erase(i32 slot) { records_.erase(slot); }

  Records::iterator begin() { return records_.begin(); }
  Records::iterator end() { return records_.end(); }
  Records::const_iterator begin() const { return records_.begin(); }
  Records::const_iterator end() const { return records_.end(); }

 private:
  Records records_;
};

struct LaneKey {
  static constexpr i32 kLanes = 8;

  i32 parent_slot = 0;
  i32 lane = 0;

  auto operator<=>(const LaneKey&) const = default;
};

struct RenderLane {
  static constexpr u32 kSource = 0x01;
  static constexpr u32 kTarget = 0x02;
  static constexpr u32 kInUse = 0x10;
  static constexpr u32 kLinked = 0x10000000;

  u32 flags = 0;
  i32 slot = 0;

  bool operator==(const RenderLane&) const = default;
};

struct SpriteLinks {
  // As many lanes of each kind as a save can hold. Slots -1 to 127 with 8 lanes each would make
  // 1032, and a game that could not be saved any more would lose the player's progress.
  static constexpr size_t kMaxLanes = 1024;

  std::map<LaneKey, i32> target_render_sources;  // the child slot that follows each parent's lane
  std::map<LaneKey, RenderLane> target_render_lanes;

  bool operator==(const SpriteLinks&) const = default;
};

// Where a face part goes. The anchor is its bottom centre in 1280 x 720.
struct FaceEntry {
  static constexpr i32 kNoAnchor = -1;

  i32 sprite_slot = 0;
  Vec2i anchor{kNoAnchor, kNoAnchor};
  i32 priority_lane = 0;
};

}  // namespace tova
