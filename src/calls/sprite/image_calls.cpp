// The calls that put an image or a solid colour into a slot, and those that empty slots.
#include "calls/sprite/image_calls.h"

#include "base/log.h"
#include "calls/call_tables.h"
#include "calls/sprite/sprite_arguments.h"
#include "gfx/surface_ops.h"
#include "runtime/sprite_resource.h"
#include "stage/named_animation.h"
#include "stage/slot_alpha.h"
#include "stage/slot_clearing.h"
#include "stage/slot_position.h"
#include "stage/solid_color.h"
#include "stage/sprite_style.h"

namespace tova {
namespace {

// Bounds the work a single sp_cls_ex can ask for, however large its count.
constexpr i32 kMostSlotsCleared = 1000;

// Makes the sprite the slot's own, at full alpha and its own size.
const Sprite& fill_slot(const StageContext& context, SpriteSlot& record, i32 slot, SpriteInit init,
                        const SlotPlacement& placement, Vec3f native_pos) {
  // The handle has to be in the record before the conversion and the lookup at the end, as both go
  // by the slot number. The init is moved from here, so callers set its fields beforehand and read
  // the returned sprite afterwards.
  record.sprite = insert_sprite(context.sprites, std::move(init));
  record.raw_scale = 100;
  record.alpha.base = 255;
  // A fresh SlotNative replaces the old one whole, so nothing set on the previous image's native
  // placement carries over.
  record.native = SlotNative{native_pos};
  record.placement = placement;
  sprite_aspect_convert_pos(context, slot);
  return *context.slot_sprite(slot);
}

void apply_queued_named_animation(SpriteStore& sprites, SpriteSlot& record, i32 slot,
                                  SpriteHandle handle) {
  // The entry is taken out of the queue before it is tried, so an animation that turns out to be
  // unsupported is not tried again on the next image.
  const auto asset = std::exchange(record.queued_named_animation, std::nullopt);
  if (!asset) return;
  if (apply_named_animation_property(sprites, handle, asset->bytes)) {
    TOVA_TRACE("[trace-sprite] sp_set slot={} asset={} applied queued named animation", slot,
               asset->name);
  } else {
    TOVA_WARN(log::kRuntime,
              "[trace-sprite] sp_set slot={} asset={} queued named animation unsupported", slot,
              asset->name);
  }
}

// An entry without an animation file gives an empty name, which apply_indexed_animation takes as
// nothing to do.
std::string indexed_animation_name(const GraphicEntry& entry) {
  return graphic_entry_file_name(entry.animation_file).value_or("");
}

// A failure here leaves the image in place and does not change the result of the call. A file that
// cannot be found is just traced, while one that is found but cannot be applied is a warning.
void apply_indexed_animation(World& world, i32 slot, SpriteHandle handle, std::string_view name) {
  if (name.empty()) return;
  const auto asset = find_named_animation(world.resolver, name);
  if (!asset) {
    TOVA_TRACE("[trace-sprite] sp_set slot={} graphic.dat animation={} open failed: {}", slot, name,
               asset.error());
  } else if (apply_named_animation_property(world.sprites, handle, asset->bytes)) {
    TOVA_TRACE("[trace-sprite] sp_set slot={} graphic.dat animation={} asset={}", slot, name,
               asset->name);
  } else {
    TOVA_WARN(log::kRuntime, "[trace-sprite] sp_set slot={} graphic.dat animation={} unsupported",
              slot, name);
  }
}

// A solid is as large as the screen, and larger by as much as it starts outside of it.
u32 solid_extent(u32 screen, i32 start) {
  // On a screen 1280 wide, a start of -200 gives 1480, so the solid still reaches the right edge.
  // A start of 100 gives 1280, and -5000 gives 2560, as the extra part is capped at one screen.
  // Negating in 64 bits keeps the lowest i32 from overflowing.
  return saturate<u32>(screen + std::clamp<i64>(-i64{start}, 0, screen));
}

Vec3f solid_position(const SlotPlacement& placement, PixelSize screen) {
  const Vec2i given{placement.x, placement.y};
  // Both coordinates must be kOwnOrigin for this; the solid then starts in the screen's corner and
  // keeps its depth.
  if (given == Vec2i{kOwnOrigin, kOwnOrigin}) return to_vec3f(0, 0, placement.z);
  const Vec2i corner = placement.mode == PlacementMode::Grid
                           ? grid_position(given, placement.size, screen)
                           : script_to_screen(given, screen);
  return to_vec3f(corner.x, corner.y, placement.z);
}

bool create_solid_sprite(CallContext& call, SpriteSlot& record, i32 slot, SlotPlacement placement,
                         u32 color, const std::string& name) {
  const StageContext context = stage_context(call.world);
  const PixelSize size{solid_extent(context.screen.width, placement.x),
                       solid_extent(context.screen.height, placement.y)};
  const DecodedImage image(solid_image(size.width, size.height, color).value_or(RgbaImage{}));
  auto init = prepare_image_sprite(call, fmt::format("sp_set slot={} solid", slot), image, name);
  if (!init) return false;

  // The size must be set before solid_position, which needs it to work out a grid position.
  placement.size = size;
  init->pos = solid_position(placement, context.screen);
  init->priority_base = context.stage.priority_base(slot);
  if (is_backdrop_name(name)) init->source_kind = SpriteSource::Background;
  // A solid is placed in screen space and converted to native afterwards, the opposite direction
  // to create_image_sprite.
  const Vec3f native_pos = rescale(init->pos, context.screen, kNativeSpace);
  const Sprite& sprite = fill_slot(context, record, slot, std::move(*init), placement, native_pos);
  apply_queued_named_animation(context.sprites, record, slot, sprite.handle);
  action_alpha_delta(context, slot);
  TOVA_TRACE(
      "[trace-sprite] sp_set slot={} handle={} name={} solid=rgb({},{},{}) size={}x{} "
      "raw=({}, {}, {}) pos=({}, {}, {}) priority={}",
      slot, sprite.handle, name, color >> 16 & 0xFF, color >> 8 & 0xFF, color & 0xFF, size.width,
      size.height, placement.x, placement.y, placement.z, sprite.pos.x, sprite.pos.y, sprite.pos.z,
      sprite.priority_base);
  return true;
}

bool create_image_sprite(CallContext& call, SpriteSlot& record, i32 slot, SlotPlacement placement,
                         const SpriteResource& found, const std::string& name,
                         const GraphicEntry* entry) {
  const StageContext context = stage_context(call.world);
  const DecodedImage& image = found.image;
  auto init = prepare_image_sprite(call, fmt::format("sp_set slot={}", slot), image, name);
  if (!init) {
    // The movie came with the resource and no record holds it yet, so on this way out it has to be
    // removed here.
    if (found.movie) remove_movie_sprite(context.movies, *found.movie);
    return false;
  }
  if (found.movie) {
    init->source_kind = SpriteSource::Movie;
    init->source_arg = found.movie->value;
    // From here on the slot's record knows the movie. The previous sprite was released in
    // replace_slot_image, before this is written.
    record.movie = MovieSlotRecord{*found.movie};
  }

  // The conversion below reads the placement, so size and origin are filled in from the decoded
  // image first; the callers pass both empty.
  placement.size = {image.width, image.height};
  placement.origin = {image.origin_x, image.origin_y};
  const Vec3f native_pos = convert_aspect_position(placement, init->cell_size, context.screen);
  init->pos = rescale(native_pos, kNativeSpace, context.screen);
  init->priority_base = context.stage.priority_base(slot);
  // The override comes after position and priority are set, so whatever the graphic.dat entry
  // changes wins over the defaults.
  if (entry) apply_sprite_style_override(*init, *entry);
  const Sprite& sprite = fill_slot(context, record, slot, std::move(*init), placement, native_pos);
  if (entry)
    apply_indexed_animation(call.world, slot, sprite.handle, indexed_animation_name(*entry));
  // The queued animation is applied after the indexed one, so where both touch the same property
  // of the sprite the queued one has the last word.
  apply_queued_named_animation(context.sprites, record, slot, sprite.handle);
  action_alpha_delta(context, slot);
  TOVA_TRACE(
      "[trace-sprite] sp_set slot={} handle={} name={} asset={} size={}x{} raw=({}, {}, {}) "
      "pos=({}, {}, {}) priority={} fade_replace=false fade_ms=0",
      slot, sprite.handle, name, found.name, image.width, image.height, placement.x, placement.y,
      placement.z, sprite.pos.x, sprite.pos.y, sprite.pos.z, sprite.priority_base);
  return true;
}

bool replace_slot_image(CallContext& call, SpriteSlot& record, i32 slot,
                        const SlotPlacement& placement, const std::string& name) {
  const GraphicEntry* entry = find_graphic_entry(call.world.assets.graphics, name);
  const std::string image_name = indexed_image_name(entry, name);
  if (entry) {
    TOVA_TRACE(
        "[trace-sprite] sp_set graphic.dat key={} image={} animation={} flags=0x{:08X} priority={} "
        "scale={} tint={}",
        name, image_name, indexed_animation_name(*entry), entry->flags, entry->priority_steps,
        entry->scale_percent, entry->tint);
  }
  // The old sprite and its actions go before the new image is looked for, so a name that cannot be
  // opened leaves the slot without its old picture.
  release_slot_sprite(stage_context(call.world), slot);
  clear_slot_actions(record);

  // A resource is tried before the name is read as a colour, so a file whose name looks like a
  // colour takes precedence. The warning at the end reports the error of this search.
  const auto found = find_sprite_resource(call.world, image_name);
  if (found) return create_image_sprite(call, record, slot, placement, *found, image_name, entry);
  if (const auto color = parse_solid_color_name(image_name)) {
    return create_solid_sprite(call, record, slot, placement, *color, image_name);
  }
  TOVA_WARN(log::kRuntime, "[trace-sprite] sp_set slot={} name={} open failed: {}", slot,
            image_name, found.error());
  return false;
}

ExtcallOutcome sp_set(CallContext& call, Args<4> args) {
  const auto [name, slot, x, y] = args;
  // sp_set gives grid coordinates and a depth of 0, whereas sp_set_ex gives pixels and its own
  // depth. Size and origin stay empty until the image is known.
  return Value{set_slot_image(call, name, slot, {PlacementMode::Grid, x, y, 0, {}, {}})};
}

ExtcallOutcome sp_set_ex(CallContext& call, Args<5> args) {
  const auto [name, slot, x, y, z] = args;
  return Value{set_slot_image(call, name, slot, {PlacementMode::Pixels, x, y, z, {}, {}})};
}

ExtcallOutcome sp_cls(CallContext& call, Args<1> given) {
  clear_slots(call, given[0]);
  return Value{1};
}

ExtcallOutcome sp_cls_ex(CallContext& call, Args<2> args) {
  const auto [first, count] = args;
  // The end is exclusive: first 10 and count 5 clear slots 10 to 14, and a count of 0 or less
  // clears none. For kAllSlots the count is ignored and the loop runs once. The sum is made in 64
  // bits, so a first slot near the top of the range does not overflow.
  const i64 end = i64{first} + (first == kAllSlots ? 1 : std::min(count, kMostSlotsCleared));
  // The range check ends the loop once the number no longer fits an i32, before the cast below
  // could change it.
  for (i64 slot = first; slot < end && std::in_range<i32>(slot); ++slot) {
    clear_slots(call, static_cast<i32>(slot));
  }
  return Value{1};
}

ExtcallOutcome set_priority(CallContext& call, Args<1> args) {
  constexpr i32 kHighestCursor = 5000;
  const auto [lane] = args;
  i32& cursor = call.runtime.stage.priority_cursor;
  // The lane is a step relative to the current cursor, so repeated calls add up and a negative
  // lane goes back. At 5000 a further positive lane changes nothing.
  cursor =
      std::min(saturating_add(cursor, saturating_mul(lane, kPriorityLaneStep)), kHighestCursor);
  TOVA_TRACE("[trace-sprite] set_priority lane={} cursor={}", lane, cursor);
  return Value{1};
}

// Rows 5 and 13 run the same handler, so sp_cls_transition clears at once. Both pass kAllSlots to
// it as the default operand.
constexpr Call kRows[] = {
    {2, "sp_set", pops<4, sp_set>},
    {3, "sp_set_ex", pops<5, sp_set_ex>},
    {5, "sp_cls", pops_or<sp_cls, kAllSlots>},
    {7, "set_priority", pops<1, set_priority>},
    {11, "sp_cls_ex", pops<2, sp_cls_ex>},
    {13, "sp_cls_transition", pops_or<sp_cls, kAllSlots>},
    {42, "sp_load_wait_time", unimplemented},
    {43, "sp_draw", unimplemented},
    {45, "sp_unlock", unimplemented},
};

}  // namespace

const CallTable kSpriteImageCalls = table_of<call_group::kSprite, kRows>;

// A name that cannot be resolved gives false, and an empty one gives true without touching the
// slot. The name "#" empties the slot, and one with the .ani extension animates the sprite that is
// there, ignoring the placement. Other names replace the image.
bool set_slot_image(CallContext& call, i32 name_operand, i32 slot, SlotPlacement placement) {
  const auto name = sprite_resource_name(call, name_operand);
  if (!name || name->empty()) return name.has_value();
  const StageContext context = stage_context(call.world);
  if (*name == "#") {
    // An empty slot stays without a record.
    if (SpriteSlot* record = context.stage.slots.find(slot)) {
      // The transition is cancelled while the record is at hand; the record is not used again
      // after vacate_slot.
      cancel_slot_transition(context.sprites, *record);
      vacate_slot(context, slot);
    }
    TOVA_TRACE("[trace-sprite] sp_set slot={} sentinel=# action=clear", slot);
    return true;
  }
  SpriteSlot* record = context.make_slot(slot, "sp_set");
  if (!record) return false;
  if (has_ani_extension(*name)) {
    // The slot's running animation is finished before the new one is started on the same sprite.
    finish_slot_animation(context.tasks, *record);
    return animate_slot(call, "sp_set", slot, *name, "to existing sprite");
  }
  return replace_slot_image(call, *record, slot, placement, *name);
}

void clear_slots(CallContext& call, i32 slot) {
  if (slot == kAllSlots) {
    clear_all_slots(stage_context(call.world));
  } else {
    clear_slot(stage_context(call.world), slot);
  }
  // The saved screen is cleared along with the live slots, and kAllSlots is passed on to it
  // unchanged.
  call.runtime.save.screen.clear(call.world.sprites, slot);
  TOVA_TRACE("[trace-sprite] sp_cls slot={}", slot);
}

}  // namespace tova
