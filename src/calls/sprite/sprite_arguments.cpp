/*
 * Turns the raw operands of sprite calls into sprites, resource names, decoded images and sprite
 * records, and puts named animations on slots. A picture takes two steps: load_call_image resolves
 * and decodes the name, then prepare_image_sprite builds from the pixels a record that the caller
 * still has to insert into the store. Failures come back as null, an empty optional or false, and
 * a failed load has already been logged under the caller's subject, so callers can simply return.
 */
#include "calls/sprite/sprite_arguments.h"

#include "base/log.h"
#include "stage/named_animation.h"

namespace tova {

Sprite* slot_sprite(CallContext& call, i32 slot) {
  return stage_context(call.world).slot_sprite(slot);
}

Sprite* referenced_sprite(CallContext& call, i32 reference) {
  const auto button = SpriteTarget::button_in(reference);
  const auto handle = button ? find_target_sprite(call.runtime, *button) : std::nullopt;
  // The slot lookup is the fallback when no button sprite is found. Once a handle is found there
  // is no fallback, even if the store no longer has that sprite.
  return handle ? find_sprite(call.world.sprites, *handle) : slot_sprite(call, reference);
}

std::optional<std::string> sprite_resource_name(const CallContext& call, i32 operand) {
  // This is tested before the lookup so that callers can tell an empty name from one that does not
  // resolve. Several of them return name.has_value(), which gives the script 1 for the first and 0
  // for the second.
  if (static_cast<u32>(operand) == kEmptyString) return "";
  return call.strings().resolve_resource_name(static_cast<u32>(operand));
}

std::optional<ImageAsset> load_call_image(const CallContext& call, std::string_view subject,
                                          std::string_view name,
                                          std::span<const std::string_view> suffixes) {
  const auto asset = call.world.resolver.resolve_asset_name(name, suffixes, largest_image_file);
  if (!asset) {
    TOVA_WARN(log::kRuntime, "[trace-sprite] {} name={} open failed: {}", subject, name,
              asset.error());
    return std::nullopt;
  }
  auto image = decode_image_resource(*asset, call.world.resolver);
  if (!image) {
    TOVA_WARN(log::kRuntime, "[trace-sprite] {} asset={} decode failed: {}", subject, asset->name,
              image.error());
    return std::nullopt;
  }
  return ImageAsset{asset->name, std::move(*image)};
}

std::optional<SpriteInit> prepare_image_sprite(CallContext& call, std::string_view subject,
                                               const DecodedImage& image, std::string name) {
  auto init = prepare_sprite(call.world.sprites, image);
  if (!init) {
    TOVA_WARN(log::kRuntime, "[trace-sprite] {} surface failed: {}", subject, init.error());
    return std::nullopt;
  }
  init->source_name = std::move(name);
  // The cell is set from the visible size of the image. A transition later compares this size with
  // the old picture's to shift the new sprite.
  init->cell_size = {image.visible_width, image.visible_height};
  return std::move(*init);
}

bool animate_slot(CallContext& call, std::string_view maker, i32 slot, std::string_view name,
                  std::string_view applied) {
  const std::string subject = fmt::format("{} slot={}", maker, slot);
  auto asset = find_named_animation(call.world.resolver, name);
  if (!asset) {
    TOVA_WARN(log::kRuntime, "[trace-sprite] {} name={} animation open failed: {}", subject, name,
              asset.error());
    return false;
  }
  // The slot is made only after the animation has been found, so a name that fails to open leaves
  // no new record behind.
  SpriteSlot* const found = stage_context(call.world).make_slot(slot, maker);
  if (!found) return false;
  SpriteSlot& record = *found;
  if (!record.sprite) {
    TOVA_TRACE("[trace-sprite] {} name={} queued named animation asset={}", subject, name,
               asset->name);
    // The record holds one queued animation, so a later one replaces it. Queuing counts as
    // success, although the bytes have not yet been tried on a sprite.
    record.queued_named_animation = std::move(*asset);
    return true;
  }
  if (!apply_named_animation_property(call.world.sprites, *record.sprite, asset->bytes)) {
    TOVA_WARN(log::kRuntime, "[trace-sprite] {} name={} asset={} unsupported named animation",
              subject, name, asset->name);
    return false;
  }
  TOVA_TRACE("[trace-sprite] {} name={} asset={} applied named animation {}", subject, name,
             asset->name, applied);
  return true;
}

}  // namespace tova
