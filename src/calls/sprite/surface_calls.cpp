// The calls that change or copy the pixels of a slot's sprite.
#include "base/log.h"
#include "calls/call_tables.h"
#include "calls/sprite/sprite_arguments.h"
#include "gfx/filters.h"
#include "gfx/surface_ops.h"
#include "stage/solid_color.h"

namespace tova {
namespace {

// The arguments of the three calls that bring a rectangle of an image into a sprite.
struct PatchArgs {
  // Slot -1 to 128 and lane -1 to 8 pass, both ends included. surface_image does not use this test
  // and relies on the slot lookup alone.
  bool is_in_range() const { return is_checked_slot(slot) && lane >= -1 && lane <= 8; }
  bool is_empty() const { return region.size.width == 0 || region.size.height == 0; }
  std::string corners() const {
    return fmt::format("dst=({},{}) src=({},{})", region.dst.x, region.dst.y, region.src.x,
                       region.src.y);
  }
  std::string extent() const {
    return fmt::format("{} size={}x{}", corners(), region.size.width, region.size.height);
  }

  // patch_of fills these fields by position, so a change of their order must be made there too.
  // The first three share a type, and a mix-up would still compile.
  i32 slot;
  i32 resource;
  i32 lane;
  CopyRegion region;
};

PatchArgs patch_of(Args<9> args) {
  // The script gives the target corner and the size first, then the resource, the source corner
  // and the lane. With 3, 10, 20, 64, 32, r, 5, 6, 0, a 64x32 rectangle goes from (5,6) in the
  // image to (10,20) in slot 3.
  const auto [slot, dst_x, dst_y, width, height, resource, src_x, src_y, lane] = args;
  const PixelSize size{saturate<u32>(width), saturate<u32>(height)};
  return PatchArgs{slot, resource, lane, {{dst_x, dst_y}, {src_x, src_y}, size}};
}

// Gives `operation` the image as a sprite that lasts no longer than it does.
template <typename Operation>
std::optional<bool> with_temporary_sprite(CallContext& call, std::string_view subject,
                                          const DecodedImage& image, Operation operation) {
  auto init = prepare_image_sprite(call, subject, image, "");
  if (!init) return std::nullopt;
  // The result has two levels: nothing when no temporary sprite could be made, and otherwise what
  // the operation returned. The temporary is removed right after the operation, which must
  // therefore not keep its handle.
  const SpriteHandle temporary = insert_sprite(call.world.sprites, std::move(*init));
  const bool done = operation(temporary);
  remove_sprite(call.world.sprites, temporary);
  return done;
}

ExtcallOutcome surface_image(CallContext& call, Args<9> popped) {
  const PatchArgs args = patch_of(popped);
  const Sprite* sprite = slot_sprite(call, args.slot);
  const auto name = sprite_resource_name(call, args.resource);
  if (!sprite || !name) return Value{0};

  const auto asset =
      call.world.resolver.resolve_asset_name(*name, kImageSuffixes, largest_image_file);
  // A failed open is rewrapped as a decode result, so the single test below covers both failures.
  // The warning then looks at asset to say which of the two it was.
  const auto image = asset ? decode_image_resource(*asset, call.world.resolver)
                           : tl::unexpected(Error(asset.error()));
  if (!image) {
    TOVA_WARN(log::kRuntime, "[trace-sprite] surface_image resource={} {} failed: {}", *name,
              asset ? "decode" : "open", image.error());
    return Value{0};
  }
  // The lane has no effect on the copy here and is only traced.
  if (args.lane != 0) {
    TOVA_TRACE("[trace-sprite] surface_image resource={} mode={}", *name, args.lane);
  }
  // The edit check stands first, so a refused sprite is not touched. The image is blended by its
  // alpha here, where sp_set_motion_pos replaces the pixels. The script gets 1 only when both
  // steps succeed.
  const bool painted =
      admits_pixel_edit(call.world.sprites, sprite->handle, false, "surface_image") &&
      copy_image_into_sprite(call.world.sprites, sprite->handle, *image, args.region,
                             CopyMode::AlphaOver);
  TOVA_TRACE("[trace-sprite] surface_image slot={} resource={} {} size=({},{}) painted={}",
             args.slot, *name, args.corners(), args.region.size.width, args.region.size.height,
             painted);
  return Value{painted};
}

std::optional<DecodedImage> load_image_or_solid(CallContext& call, std::string_view subject,
                                                std::string_view name) {
  // A colour name is tried before a file is looked for. It gives a filled image as large as the
  // logical screen, so the source corner of the region counts in screen pixels.
  if (const auto color = parse_solid_color_name(name)) {
    const LogicalSize screen = call.world.logical_size;
    return DecodedImage(solid_image(screen.width, screen.height, *color).value_or(RgbaImage{}));
  }
  auto found = load_call_image(call, subject, name);
  return found ? std::optional(std::move(found->image)) : std::nullopt;
}

// Despite its name, this copies a rectangle of an image or a colour into the sprite.
ExtcallOutcome sp_set_motion_pos(CallContext& call, Args<9> popped) {
  const PatchArgs args = patch_of(popped);
  if (!args.is_in_range()) {
    TOVA_TRACE("[trace-sprite] sp_set_motion_pos graph-error slot={} lane={}", args.slot,
               args.lane);
    return Value{0};
  }
  const auto name = sprite_resource_name(call, args.resource);
  // An unresolved name returns 0, while an empty name or "#" returns 1 and leaves the sprite
  // alone.
  if (!name || name->empty() || *name == "#") return Value{name.has_value()};
  const std::string subject =
      fmt::format("sp_set_motion_pos slot={} lane={}", args.slot, args.lane);
  const Sprite* sprite = slot_sprite(call, args.slot);
  // A missing sprite or an empty rectangle counts as done and returns 1. This comes before the
  // load, so no image is read for nothing.
  if (!sprite || args.is_empty()) {
    TOVA_TRACE("[trace-sprite] {} name={} {}", subject, *name,
               sprite ? "empty rect " + args.extent() : "missing target");
    return Value{1};
  }

  const auto image = load_image_or_solid(call, subject, *name);
  if (!image || !admits_pixel_edit(call.world.sprites, sprite->handle, false, subject))
    return Value{0};
  const auto copied = with_temporary_sprite(call, subject, *image, [&](SpriteHandle source) {
    return copy_surface_rect_to_sprite(call.world.sprites, sprite->handle, source, args.region,
                                       CopyMode::Replace);
  });
  // Only a temporary sprite that could not be made gives 0 here. The outcome of the copy itself
  // goes to the trace, and the script gets 1 either way.
  if (!copied) return Value{0};
  TOVA_TRACE("[trace-sprite] {} name={} {} copied={}", subject, *name, args.extent(), *copied);
  return Value{1};
}

ExtcallOutcome sp_set_mask(CallContext& call, Args<9> popped) {
  static constexpr std::string_view kMaskSuffixes[] = {"", ".tga", ".vrx"};
  const PatchArgs args = patch_of(popped);
  if (!args.is_in_range()) {
    TOVA_TRACE("[trace-sprite] sp_set_mask graph-error slot={} lane={}", args.slot, args.lane);
    return Value{0};
  }
  // The empty rectangle is tested before the name, so it returns 1 even when the resource does not
  // resolve. In sp_set_motion_pos the name comes first.
  if (args.is_empty()) return Value{1};
  const auto name = sprite_resource_name(call, args.resource);
  if (!name || name->empty() || *name == "#") return Value{name.has_value()};
  const std::string subject = fmt::format("sp_set_mask slot={} lane={}", args.slot, args.lane);
  const Sprite* sprite = slot_sprite(call, args.slot);
  if (!sprite) {
    TOVA_TRACE("[trace-sprite] {} name={} missing target/resource manager", subject, *name);
    return Value{1};
  }

  // The mask has its own suffix list in place of the default one for images.
  const auto found = load_call_image(call, subject, *name, kMaskSuffixes);
  if (!found || !admits_pixel_edit(call.world.sprites, sprite->handle, false, subject))
    return Value{0};
  const auto masked = with_temporary_sprite(call, subject, found->image, [&](SpriteHandle mask) {
    return apply_sprite_mask(call.world.sprites, sprite->handle, mask, args.region);
  });
  if (!masked) return Value{0};
  TOVA_TRACE("[trace-sprite] {} asset={} {} masked={}", subject, found->name, args.extent(),
             *masked);
  // Unlike sp_set_motion_pos, this passes the outcome of the operation on to the script.
  return Value{*masked};
}

ExtcallOutcome set_filter(CallContext& call, Args<2> args) {
  constexpr i32 kFirstSlotLeftOut = 128;
  const auto [wanted, filter] = args;
  if (!is_checked_slot(wanted)) return Value{0};
  for (const auto& [slot, record] : call.runtime.stage.slots) {
    // The request for all slots stops below 128, so slot 128 is filtered only when the script
    // names it. A named slot without a record matches nothing, and the call still returns 1.
    const bool chosen = wanted == kAllSlots ? slot < kFirstSlotLeftOut : slot == wanted;
    if (!chosen || !record.sprite) continue;
    const SpriteSurface* surface = find_sprite_surface(call.world.sprites, *record.sprite);
    // The cost is worked out from the surface as it is before the filter runs, and it is charged
    // only if the filter was applied.
    const u64 work = surface ? filter_work_bytes(filter_code(filter), surface->size()) : 0;
    if (apply_sprite_filter(call.world.sprites, *record.sprite, filter_code(filter), "set_filter"))
      call.world.work.charge(work);
  }
  return Value{1};
}

ExtcallOutcome sp_paint(CallContext& call, Args<6> args) {
  const auto [slot, color_operand, left, top, right, bottom] = args;
  if (!is_checked_slot(slot)) return Value{0};
  const auto handle = call.runtime.stage.slot_sprite(slot);
  if (!handle) return Value{1};
  // The colour comes as a text operand, not as a number. Text that gives no colour paints with 0.
  const u32 color = sprite_surface_bytes(call.resource_name(color_operand)).value_or(0);
  const PixelRect rect{left, top, right, bottom};
  // Four zeros stand for the whole sprite. The last two operands are the right and bottom edges,
  // not a width and a height.
  const bool whole = rect == PixelRect{};
  if (!admits_pixel_edit(call.world.sprites, *handle, false, "sp_paint")) return Value{0};
  // Painting the whole sprite also clears what the save state's screen holds for this slot. It
  // comes after the edit check, so a refused paint leaves that state as it was.
  if (whole) call.runtime.save.screen.clear(call.world.sprites, slot);
  if (const SpriteSurface* surface = find_sprite_surface(call.world.sprites, *handle)) {
    const PixelRect all = PixelRect::whole(surface->size());
    // Only pixels inside the sprite are charged. A rectangle 100,50,300,150 on a 200x100 sprite is
    // cut to 100,50,200,100, which makes 100 * 50 = 5000 pixels times kBytesPerPixel.
    const PixelRect painted = whole ? all : rect.within(all);
    if (!painted.empty()) {
      call.world.work.charge(static_cast<u64>(painted.width() * painted.height()) * kBytesPerPixel);
    }
  }
  paint_sprite_rect(call.world.sprites, *handle, color, whole ? std::nullopt : std::optional(rect));
  return Value{1};
}

ExtcallOutcome get_backbuffer(CallContext& call, Args<1> args) {
  constexpr i32 kBehindEverything = -0x40000000;
  const i32 slot = args[0];  // not a binding, which the lambda below could not capture
  // Only a slot out of range returns 0. An empty slot and a failed copy return 1 just as a
  // finished copy does, so the script cannot tell them apart.
  const auto report = [&](std::string_view what, i32 result) {
    TOVA_TRACE("[trace-sprite] get_backbuffer slot={} {}", slot, what);
    return Value{result};
  };
  if (!is_checked_slot(slot)) return report("out of range", 0);
  const auto source = call.runtime.stage.slot_sprite(slot);
  if (!source) return report("empty", 1);
  SpriteStore& sprites = call.world.sprites;
  const auto copy =
      create_sprite_from_pixels_copy(sprites, *source, kBehindEverything, "backbuffer");
  if (!copy) return report("copy failed", 1);
  // The stage gets the new handle before the old sprite is removed, so it does not point at a
  // removed one. A failed copy has returned above and leaves the previous backbuffer in place.
  if (const auto old = std::exchange(call.runtime.stage.backbuffer_sprite, copy)) {
    remove_sprite(sprites, *old);
  }
  return report("copied", 1);
}

constexpr Call kRows[] = {
    {12, "set_filter", pops<2, set_filter>},   {31, "", pops<9, surface_image>},
    {40, "sp_paint", pops<6, sp_paint>},       {54, "get_backbuffer", pops<1, get_backbuffer>},
    {55, "sp_set_mask", pops<9, sp_set_mask>}, {56, "", pops<9, sp_set_motion_pos>},
};

}  // namespace

// The transition calls register under the same group, and the two tables have no number in common.
const CallTable kSpriteSurfaceCalls = table_of<call_group::kSprite, kRows>;

}  // namespace tova
