// The calls that tie slots to the lanes of a parent slot: as children that follow it, or as sources
// that are composed into its picture.
#include "calls/call_tables.h"
#include "calls/sprite/sprite_arguments.h"
#include "gfx/target_render.h"
#include "stage/sprite_links.h"

namespace tova {
namespace {

// The lower bound is -1 and not 0, so in the newer dialect the "no child" value of sp_set_child
// passes the range check.
constexpr bool is_newer_slot(i32 slot) { return slot >= -1 && slot <= 127; }
constexpr bool is_lane(i32 lane) { return lane >= 0 && lane < LaneKey::kLanes; }

// A new lane beyond what a save can hold is refused; one that exists can always change.
template <typename Value>
bool has_room(const std::map<LaneKey, Value>& lanes, LaneKey key) {
  // Callers ask this before they index a map, because operator[] would add the missing lane by
  // itself.
  return lanes.size() < SpriteLinks::kMaxLanes || lanes.contains(key);
}

ExtcallOutcome sp_set_child(CallContext& call, Args<5> args) {
  constexpr i32 kNoChild = -1;
  const auto [parent_slot, child_slot, x, y, lane] = args;
  // The dialect decides which slot numbers count as valid, and parent and child go through the
  // same test.
  const auto in_range = call.world.assets.newer_dialect ? is_newer_slot : is_checked_slot;
  const Sprite* parent = slot_sprite(call, parent_slot);
  if (!parent || !in_range(parent_slot) || !in_range(child_slot) || !is_lane(lane))
    return Continue{};

  Stage& stage = call.runtime.stage;
  const LaneKey key{parent_slot, lane};
  // Unlinking drops the lane from both maps, so neither a child nor a render role is left under
  // this key.
  if (child_slot == kNoChild) {
    stage.links.target_render_sources.erase(key);
    stage.links.target_render_lanes.erase(key);
  } else {
    const Sprite* child = slot_sprite(call, child_slot);
    SpriteSlot* child_record = stage.slots.find(child_slot);
    if (!child || !child_record || !has_room(stage.links.target_render_sources, key))
      return Continue{};
    // The link is measured from the two sprites as they stand now, which is why both must exist.
    // Moving either before the call changes the result.
    child_record->link = measure_child_link(*parent, *child, {x, y});
    stage.links.target_render_sources[key] = child_slot;
    // A lane that already has a render role is pointed at the new child and keeps its flags; no
    // role is created for one that has none.
    if (RenderLane* record = find_in(stage.links.target_render_lanes, key)) {
      *record = {record->flags | RenderLane::kInUse, child_slot};
    }
  }
  // Runs after removals as well as new links, so the change takes effect within this call.
  update_sprite_links(stage_context(call.world));
  return Continue{};
}

bool assign_lane(SpriteLinks& links, LaneKey key, i32 slot, u32 role) {
  if (!has_room(links.target_render_lanes, key)) return false;
  // Creates the lane if it is new. Flags are added to the old ones, so a lane used first as a
  // source and then as a target carries both roles.
  RenderLane& lane = links.target_render_lanes[key];
  lane = {lane.flags | RenderLane::kInUse | role, slot};
  // If the lane also has a child, that child is replaced by the same slot, so the two maps do not
  // disagree about the lane.
  if (i32* child = find_in(links.target_render_sources, key)) {
    *child = slot;
    lane.flags |= RenderLane::kLinked;
  }
  return true;
}

ExtcallOutcome sp_target_render_clear(CallContext& call, Args<1> args) {
  const i32 parent = args[0];  // not a binding, which the lambda below could not capture
  if (!is_newer_slot(parent)) return Value{0};
  // Only the parent part of the key is compared, which removes its lanes whatever their numbers.
  const auto is_parents = [&](const auto& entry) { return entry.first.parent_slot == parent; };
  std::erase_if(call.runtime.stage.links.target_render_sources, is_parents);
  std::erase_if(call.runtime.stage.links.target_render_lanes, is_parents);
  // The list is not divided by parent, so clearing one parent empties it for the others too.
  call.world.sprites.target_list.clear();
  return Value{1};
}

ExtcallOutcome sp_target_render_add(CallContext& call, Args<3> args) {
  const auto [parent, source_slot, lane] = args;
  const Sprite* source = slot_sprite(call, source_slot);
  if (!source || !is_newer_slot(parent) || !is_newer_slot(source_slot) || !is_lane(lane)) {
    return Value{0};
  }
  // Only sp_target_render_clear empties the list.
  auto& target_list = call.world.sprites.target_list;
  // The size is tested first, so a full list refuses the call before any lane is changed.
  if (target_list.size() >= SpriteStore::kMaxTargets ||
      !assign_lane(call.runtime.stage.links, {parent, lane}, source_slot, RenderLane::kSource)) {
    return Value{0};
  }
  // Handles are not checked for duplicates: adding the same slot twice puts it in the list twice
  // and uses up two places.
  target_list.push_back(source->handle);
  return Value{1};
}

ExtcallOutcome sp_target_render_run(CallContext& call, Args<2> args) {
  const auto [parent, lane] = args;
  if (!is_newer_slot(parent) || !is_lane(lane)) return Value{0};
  // The parent is entered as the slot of its own lane. This comes before the skip test, so the
  // links end up the same whether the scene is skipped or shown.
  if (!assign_lane(call.runtime.stage.links, {parent, lane}, parent, RenderLane::kTarget)) {
    return Value{0};
  }
  // Skipping leaves out the rendering but reports 1, as a script would see after a successful run.
  if (scene_or_history_skips(call.world.skip_word())) return Value{1};

  // The lanes are refreshed before the target is looked up and rendered, so the run works from
  // their present state.
  refresh_target_render_lanes(stage_context(call.world), parent);
  const Sprite* target = slot_sprite(call, parent);
  if (!target) return Value{0};
  return Value{run_target_render(call.world.sprites, target->handle, "sp_target_render_run")};
}

constexpr Call kRows[] = {
    {49, "", pops<5, sp_set_child>},
    {82, "sp_target_render_clear", pops<1, sp_target_render_clear>, Dialect::Newer},
    {83, "sp_target_render_add", pops<3, sp_target_render_add>, Dialect::Newer},
    {84, "sp_target_render_run", pops<2, sp_target_render_run>, Dialect::Newer},
};

}  // namespace

const CallTable kSpriteLinkCalls = table_of<call_group::kSprite, kRows>;

}  // namespace tova
