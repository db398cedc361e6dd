/*
 * Builds, rebuilds and removes the sprites of a choice menu. Each request is recorded in
 * `declared`, and a shown one also becomes an item whose rectangle starts at the text's size,
 * grows or shrinks to the background's, and then serves to centre the text. The items own the only
 * handles kept here, so sprites must be removed before the items are cleared.
 */
#include "ui/select/select_options.h"

#include "base/arithmetic.h"
#include "base/log.h"
#include "font/markup.h"
#include "font/text_render.h"
#include "gfx/sprite_ops.h"
#include "stage/coordinates.h"

namespace tova {
namespace {

constexpr i32 kOptionDepth = 4871;
constexpr float kTextDrop = 4;  // in the script's space
constexpr u8 kDisabledAlpha = 0x7F;

i32 background_priority(const OptionContext& context) {
  // A cursor of 10 gives -4881 for the background, and the text, one higher, gets -4880.
  return wrapping_neg(saturating_add(context.priority_cursor, kOptionDepth));
}

void set_size(PixelRect& rect, u32 width, u32 height) {
  rect.right = saturating_add(rect.left, saturate<i32>(width));
  rect.bottom = saturating_add(rect.top, saturate<i32>(height));
}

Result<void> add_background(SelectItem& item, const OptionContext& context, const std::string& name,
                            u32 color) {
  // Each step that can fail comes before the item is touched, so after an error it has no
  // background and its rectangle still has the text's size.
  Asset asset =
      TOVA_TRY(context.resolver.resolve_asset_name(name, kImageSuffixes, largest_image_file));
  const DecodedImage image = TOVA_TRY(context.images.decode(std::move(asset), context.resolver));
  SpriteInit init = TOVA_TRY(prepare_sprite(context.sprites, image));
  init.source_name = "select-background:" + name;
  init.cell_size = {image.visible_width, image.visible_height};
  init.pos = to_vec3f(item.rect.left, item.rect.top, 0);
  init.priority_base = background_priority(context);
  init.color = color;
  if (!item.enabled()) init.set_alpha(kDisabledAlpha);
  item.background_sprite = insert_sprite(context.sprites, std::move(init));
  // Choosing the cell needs the handle, so it follows the insertion. The row is the option's own,
  // as rows differ between options that share a picture.
  select_sprite_cell(context.sprites, *item.background_sprite, 0, item.base_row);
  set_size(item.rect, image.visible_width, image.visible_height);
  return {};
}

// Centres the text in the option's rectangle.
void add_text(SelectItem& item, const OptionContext& context, TextImage image,
              const std::string& text) {
  // The drop is scaled to the screen: at a vertical scale of 2 it is 8 pixels.
  const i32 drop = trunc_sat(scale_factors(kScriptSpace, context.screen).y * kTextDrop);
  // A text 100 wide in a rectangle 400 wide that starts at 50 goes to 50 + 150 = 200.
  const i64 x = item.rect.left + (item.rect.width() - image.width) / 2;
  const i64 y = item.rect.top + (item.rect.height() - image.height) / 2 + drop;
  item.text_sprite = create_rgba_sprite_with_placement(
      context.sprites, std::move(image), to_vec3f(saturate<i32>(x), saturate<i32>(y), 0),
      saturating_add(background_priority(context), 1), "select-text:" + text);
  if (item.text_sprite && !item.enabled()) {
    set_sprite_alpha(context.sprites, *item.text_sprite, kDisabledAlpha);
  }
}

}  // namespace

void build_select_items(SelectState& state, const OptionContext& context,
                        const OptionRequest& request) {
  // Recorded before the test for hidden options, so `declared` holds those too, while `items`
  // holds shown ones only. An index into one list may therefore not fit the other.
  state.declared.push_back(request);
  if (!(request.flags & SelectItem::kShown)) return;
  const std::string text = strip_text_markup(request.text).text;
  TextImage image = rasterize_text_or_blank(context.fonts, context.fonts.style, text);
  const Vec2i pos = script_to_screen(request.pos, context.screen);

  SelectItem& item = state.items.emplace_back();
  item.target = request.target;
  item.flags = request.flags;
  item.base_row = request.base_row;
  item.rect = {pos.x, pos.y};
  // The text's size stands in until a background replaces it, and remains the area that the
  // pointer hits if there is none.
  set_size(item.rect, image.width, image.height);
  if (!request.background.empty()) {
    const auto added = add_background(item, context, request.background, state.normal_color);
    if (!added) {
      TOVA_WARN(kSelectLog, "select background {}: {}", request.background, added.error());
    }
  }
  // Must come after the background, which may have changed the rectangle that the text is centred
  // in.
  add_text(item, context, std::move(image), text);
}

void rebuild_select_items(SelectState& state, const OptionContext& context,
                          const std::vector<OptionRequest>& requests) {
  // Each call appends to `state.declared`, so `requests` must not be that same vector: it could be
  // reallocated during the loop. Nothing is cleared first.
  for (const OptionRequest& request : requests) build_select_items(state, context, request);
  state.declared_count = requests.size();
}

void close_select(SelectState& state, SpriteStore& sprites) {
  for (SelectItem& item : state.items) {
    for (auto* sprite : {&item.background_sprite, &item.text_sprite}) {
      if (*sprite) remove_sprite(sprites, **sprite);
      // An emptied handle makes a second close harmless to the store, as there is nothing left to
      // remove.
      sprite->reset();
    }
  }
  state.active = state.committed = false;
}

void reset_select(SelectState& state, SpriteStore& sprites) {
  // Goes first because the handles are in `items`; clearing those before would leave the sprites
  // in the store.
  close_select(state, sprites);
  state.items.clear();
  state.declared.clear();
  state.declared_count = 0;
  state.reaction = 0;
  // No option is selected: the first press of either key is clamped to option 0.
  state.keyboard_cursor = -1;
  state.keyboard_mode = false;
  state.last_cursor.reset();
}

}  // namespace tova
