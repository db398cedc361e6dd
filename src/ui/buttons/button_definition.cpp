/*
 * Turns a button definition into a live button: it settles what the name stands for, gives that
 * look a sprite, and stores the button under its key with the sprite's handle. Loading and sprite
 * creation return a Result, and the first error ends the build and comes out as one warning. The
 * button is stored last, so a failed build adds no entry to the state. The sprite's priority comes
 * from the button's index and the stage's cursor, and hit testing later reads that same priority.
 */
#include "ui/buttons/button_definition.h"

#include "base/arithmetic.h"
#include "base/debug_text.h"
#include "base/log.h"
#include "gfx/surface_ops.h"
#include "stage/coordinates.h"
#include "stage/named_animation.h"
#include "stage/solid_color.h"

namespace tova {
namespace {

constexpr PixelSize kPlainSize{288, 96};  // of a button that has no image
constexpr i32 kButtonDepth = 4866;

struct ButtonLook {
  enum class Kind { Solid, Animation, Image };

  Kind kind;
  std::string asset_name;
  DecodedImage image;
  Bytes animation{};
};

DecodedImage plain_image(u32 color) {
  return DecodedImage(*solid_image(kPlainSize.width, kPlainSize.height, color));
}

// An error is the end of the warning that reports it.
Result<ButtonLook> load_look(const std::string& name, const AssetResolver& resolver,
                             DecodeMemo& memo) {
  using enum ButtonLook::Kind;
  // The order matters: a name that parses as a colour is never looked up as an asset, and one with
  // the animation extension is never decoded as an image.
  if (const auto color = parse_solid_color_name(name)) {
    return ButtonLook{Solid, name, plain_image(*color)};
  }
  if (has_ani_extension(name)) {
    auto asset = find_named_animation(resolver, name);
    if (!asset) return fail("name={} animation open failed: {}", name, asset.error());
    // The animation brings no image of its own here, so the sprite starts on a plain 288x96
    // surface of colour 0, and start_animation works on that.
    return ButtonLook{Animation, asset->name, plain_image(0), std::move(asset->bytes)};
  }
  auto asset = resolver.resolve_asset_name(name, kImageSuffixes, largest_image_file);
  if (!asset) return fail("name={} open failed: {}", name, asset.error());
  // Copied before the asset is moved into the decoder, since both the error text and the finished
  // look still need the name.
  std::string asset_name = asset->name;
  auto image = memo.decode(std::move(*asset), resolver);
  if (!image) return fail("asset={} decode failed: {}", asset_name, image.error());
  return ButtonLook{Image, std::move(asset_name), std::move(*image)};
}

// For the trace only: a 300x100 sheet with a visible part of 100x100 reads "300x100 cell=100x100",
// a plain colour "288x96 solid".
std::string size_label(const ButtonLook& look) {
  const DecodedImage& image = look.image;
  if (look.kind == ButtonLook::Kind::Image) {
    return fmt::format("{}x{} cell={}x{}", image.width, image.height, image.visible_width,
                       image.visible_height);
  }
  return fmt::format("{}x{} {}", image.width, image.height,
                     look.kind == ButtonLook::Kind::Solid ? "solid" : "named-animation");
}

Result<SpriteHandle> create_sprite(SpriteStore& sprites, const ButtonLook& look, i32 priority) {
  auto init = prepare_sprite(sprites, look.image);
  if (!init) return fail("surface failed: {}", init.error());
  init->source_name = look.asset_name;
  // One cell is the visible part of the image, not the whole sheet; select_sprite_cell later picks
  // rows from the sheet.
  init->cell_size = {look.image.visible_width, look.image.visible_height};
  init->pos = to_vec3f(look.image.origin_x, look.image.origin_y, 0);
  init->priority_base = priority;
  return insert_sprite(sprites, std::move(*init));
}

void start_animation(SpriteStore& sprites, SpriteHandle handle, ButtonKey key,
                     const ButtonLook& look) {
  // An animation that cannot be applied is only a warning: the button is still built and keeps its
  // plain surface.
  if (apply_named_animation_property(sprites, handle, look.animation)) {
    TOVA_TRACE("[trace-button] btn_set group={} index={} asset={} applied named animation",
               key.group, key.index, look.asset_name);
  } else {
    TOVA_WARN(log::kRuntime,
              "[trace-button] btn_set group={} index={} asset={} unsupported named animation",
              key.group, key.index, look.asset_name);
  }
}

// 12 stays 12, while 0 and -1 become empty, so the later casts of a stored point to u32 never see
// a negative number.
std::optional<i32> point_if_any(i32 point) {
  return point > 0 ? std::optional(point) : std::nullopt;
}

const Button& store_button(ButtonState& state, const ButtonDefinition& definition,
                           const Sprite& sprite) {
  // define_button has already taken out the old entry, so this makes a new one, and fields not set
  // below keep their defaults.
  Button& button = state.buttons[definition.key];
  button.name = definition.name;
  button.gosub_point = point_if_any(definition.gosub_point);
  button.onmouse_point = point_if_any(definition.onmouse_point);
  button.offmouse_point = point_if_any(definition.offmouse_point);
  // Serials grow with each stored button; between equal priorities the hit test prefers the later
  // one.
  button.serial = state.next_button_serial++;
  // Taken from the sprite rather than the image, so it is the position the sprite has after
  // start_animation.
  button.pos = {trunc_sat(sprite.pos.x), trunc_sat(sprite.pos.y)};
  button.entry_flag = definition.entry_flag;
  button.handle = sprite.handle;
  // A button that joins a locked group starts locked, or it could be clicked before the group is
  // unlocked.
  button.locked = state.is_group_locked(definition.key.group);
  return button;
}

Result<void> build_button(ButtonState& state, SpriteStore& sprites, const AssetResolver& resolver,
                          i32 priority, const ButtonDefinition& definition) {
  const ButtonKey key = definition.key;
  const ButtonLook look = TOVA_TRY(load_look(definition.name, resolver, state.last_image));
  const SpriteHandle handle = TOVA_TRY(create_sprite(sprites, look, priority));
  if (look.kind == ButtonLook::Kind::Animation) start_animation(sprites, handle, key, look);
  const Button& button = store_button(state, definition, *find_sprite(sprites, handle));
  TOVA_TRACE(
      "[trace-button] btn_set group={} index={} name={} asset={} size={} entry_flag={} "
      "gosub_point={}",
      key.group, key.index, button.name, look.asset_name, size_label(look), button.entry_flag,
      debug_text(button.gosub_point));
  return {};
}

}  // namespace

bool define_button(ButtonState& state, SpriteStore& sprites, const AssetResolver& resolver,
                   i32 priority_cursor, const ButtonDefinition& definition) {
  if (definition.name.empty()) return true;
  const ButtonKey key = definition.key;
  if (const auto old = take_from(state.buttons, key)) remove_sprite(sprites, old->handle);

  // A higher index gives a higher priority: with the cursor at 100, index 3 gets 3 - (100 + 4866)
  // = -4963 and index 4 gets -4962. Saturation keeps extreme script values from wrapping round to
  // the other end.
  const i32 priority = saturating_sub(key.index, saturating_add(priority_cursor, kButtonDepth));
  const auto built = build_button(state, sprites, resolver, priority, definition);
  if (!built) {
    TOVA_WARN(log::kRuntime, "[trace-button] btn_set group={} index={} {}", key.group, key.index,
              built.error());
  }
  return built.has_value();
}

}  // namespace tova
