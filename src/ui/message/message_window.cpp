/*
 * Each update hides, skips, rebuilds or recomposes the window, depending on the flags in the text
 * layer. A dirty layer, or one without a layout, goes through `rebuild_layout`, which resolves the
 * operands, renders the body, caches the panel's layout and places the name. Every later step
 * reads that cached layout, so it must succeed first. The composition key then says what part of
 * the line shows, and a new picture is made only when the key differs from the last one or the
 * sprite is gone.
 */
#include "ui/message/message_window.h"

#include <bit>

#include "base/arithmetic.h"
#include "base/debug_text.h"
#include "base/log.h"
#include "font/markup.h"
#include "gfx/sprite_ops.h"
#include "stage/coordinates.h"
#include "ui/buttons/button_geometry.h"
#include "ui/message/display_text.h"
#include "ui/message/font_loading.h"
#include "ui/message/panel.h"
#include "ui/message/reveal.h"
#include "ui/message/window_buttons.h"
#include "ui/tips/tips.h"

namespace tova {
namespace {

constexpr i32 kTextPriority = -4912;
constexpr i32 kNamePriority = -4911;

// A positive cursor lowers the priority by its value, so -4912 with a cursor of 10 becomes -4922;
// a negative cursor counts as 0.
i32 lane_priority(const MessageContext& context, i32 priority) {
  return saturating_sub(priority, std::max(context.priority_cursor, 0));
}

// The layer's handle is cleared as the sprite goes, so no stale handle stays behind, and a second
// call does nothing.
void drop_sprite(SpriteStore& sprites, std::optional<SpriteHandle>& sprite) {
  if (const auto handle = std::exchange(sprite, std::nullopt)) remove_sprite(sprites, *handle);
}

// With `keep_sprites` the sprites are only hidden and their handles stay usable. Forgetting the
// last composition keeps a later pass from taking the hidden sprite for an up-to-date one.
void put_away(const MessageContext& context, bool keep_sprites) {
  TextLayer& text = context.text;
  for (auto* sprite : {&text.sprite, &text.name_sprite}) {
    if (!keep_sprites) drop_sprite(context.sprites, *sprite);
    if (*sprite) set_sprite_visible(context.sprites, **sprite, false);
  }
  text.dirty = false;
  text.last_composition.reset();
}

struct Placement {
  Vec2i pos;
  i32 priority = 0;
  bool moves = true;  // otherwise a sprite that exists stays where an action has put it
};

// A handle whose sprite is no longer in the store counts as none, and a new sprite is made.
// Otherwise the surface is exchanged under the same handle.
void show_picture(SpriteStore& sprites, std::optional<SpriteHandle>& sprite, RgbaImage picture,
                  const char* name, Placement at) {
  if (!sprite || !find_sprite(sprites, *sprite)) {
    sprite = create_rgba_sprite_with_placement(sprites, std::move(picture),
                                               to_vec3f(at.pos.x, at.pos.y, 0), at.priority, name);
    return;
  }
  replace_sprite_surface(sprites, *sprite, std::move(picture), name);
  if (at.moves) set_pos_cancel_motion(sprites, *sprite, at.pos.x, at.pos.y, 0);
  set_sprite_priority_base(sprites, *sprite, at.priority);
  set_sprite_visible(sprites, *sprite, true);
}

// Any failure gives nothing, and the layout then draws its own dark panel instead.
std::optional<RgbaImage> load_base_image(const MessageContext& context, u32 operand) {
  if (names_nothing(operand)) return std::nullopt;
  const auto name = context.strings.resolve_resource_name(operand);
  if (!name) {
    TOVA_TRACE("[trace-text] text_set_base unresolved value={}", static_cast<i32>(operand));
    return std::nullopt;
  }
  const auto asset = context.resolver.resolve_asset_name(*name, kImageSuffixes, largest_image_file);
  if (!asset) {
    TOVA_TRACE("[trace-text] text_set_base name={} image open failed: {}", *name, asset.error());
    return std::nullopt;
  }
  auto image = decode_image_resource(*asset, context.resolver);
  if (!image) {
    TOVA_TRACE("[trace-text] text_set_base name={} asset={} decode failed: {}", *name, asset->name,
               image.error());
    return std::nullopt;
  }
  TOVA_TRACE("[trace-text] text_set_base name={} asset={} size={}x{}", *name, asset->name,
             image->width, image->height);
  return std::move(*image);
}

// A size given in the run's markup wins over the layer's font size; both colours come from the
// layer.
TextStyle style_of(const TextLayer& text, const StrippedText& run) {
  return {run.size.value_or(text.font_size()), text.text_color, text.effect_color};
}

TextBlock render_body(const MessageContext& context, std::string_view raw) {
  const StrippedText body = strip_text_markup(raw);
  const TextStyle style = style_of(context.text, body);
  const auto width = static_cast<u32>(std::max(context.text.init_params.wrap_width, 1));
  // The text is measured once, and both renderings below use the same lines, so the coloured
  // keywords fall exactly on the plain ones.
  const MeasuredBlock measured = measure_text_block(context.fonts, style.size, body.text, width);
  TextBlock block = render_text_to_rgba(context.fonts, style, measured.lines, measured);

  TipsState& tips = context.tips;
  // The tips are looked for in the raw text, because the markup has been taken out of `body.text`.
  scan_tips_in_text(tips, raw, block.lines, style.size);
  if (tips.custom_colors && !split_markup_segments(raw).empty()) {
    const TextStyle marked{style.size, tips.normal_color, tips.active_color};
    copy_tip_keywords(block, render_text_to_rgba(context.fonts, marked, measured.lines, measured),
                      raw);
  }
  return block;
}

// The top at which the picture's inked rows are centred on the sprite.
std::optional<i32> centred_on(const Sprite& sprite, const RgbaImage& picture) {
  std::optional<i64> first;
  i64 end = 0;
  for (u32 y = 0; y < picture.height; ++y) {
    for (u32 x = 0; x < picture.width; ++x) {
      if (picture.pixel(x, y)[3] == 0) continue;
      if (!first) first = y;
      end = y + 1;
    }
  }
  const i64 height = sprite.src_rect.height();
  // Without any inked pixel there is nothing to centre, and the caller keeps the position it had
  // worked out.
  if (!first || height <= 0) return std::nullopt;
  // For a sprite drawn at 100 with height 40 and ink in rows 5 to 14, `first` is 5 and `end` is
  // 15: 100 + 15 - 5 = 110. The ink then covers 115 to 124, around the sprite's middle at 120.
  return saturate<i32>(drawn_origin(sprite).y + ((height + *first - end) >> 1) - *first);
}

// Needs `layout_cache` to be filled, since a `name_x` or `window_y` of 0 places the name relative
// to the panel. With the panel at 500 and a picture 30 high, the name goes to 500 - 30 - 8 = 462,
// and to 464 in any mode but 1.
void show_name(const MessageContext& context, const std::optional<std::string>& raw) {
  constexpr i32 kIndent = 18;
  constexpr i32 kGap = 8;
  TextLayer& text = context.text;
  if (!raw) return drop_sprite(context.sprites, text.name_sprite);

  const StrippedText name = strip_text_markup(*raw);
  RgbaImage picture = rasterize_text_or_blank(context.fonts, style_of(text, name), name.text);
  const TextInitParams& init = text.init_params;
  const TextLayout& layout = *text.layout_cache;
  const i64 x = init.name_x != 0 ? init.name_x : i64{layout.panel_x} + kIndent;
  const i64 y = init.window_y != 0 ? init.window_y : i64{layout.panel_y} - picture.height - kGap;
  Placement at{{saturate<i32>(x), saturate<i32>(y + (init.mode == 1 ? 0 : 2))},
               lane_priority(context, kNamePriority)};

  // With a voice button on show the name is centred on it and takes the next higher priority; only
  // the horizontal position from above is kept.
  const auto key = find_voice_button(text, context.buttons);
  if (const Sprite* button =
          key ? button_sprite(context.buttons, context.sprites, *key) : nullptr) {
    at.pos.y = centred_on(*button, picture).value_or(at.pos.y);
    at.priority = saturating_add(draw_priority(*button), 1);
  }
  show_picture(context.sprites, text.name_sprite, std::move(picture), "adv:name", at);
}

// False when the line has nothing to show.
bool rebuild_layout(const MessageContext& context) {
  TextLayer& text = context.text;
  const auto body = resolve_asset_operand(context.strings, context.resolver, text.args.text_id);
  const auto name =
      resolve_asset_operand(context.strings, context.resolver, text.args.name_or_aux_id);
  if (text.dirty) {
    TOVA_TRACE("[trace-text] sync visible={} args={} name={} body={}", text.visible,
               debug_text(std::bit_cast<std::array<i32, 4>>(text.args)), debug_text(name),
               debug_text(body));
  }
  // Cleared before the early return, so a line without text cannot leave the previous line's
  // layout behind.
  text.layout_cache.reset();
  if (!body || body->empty()) return false;

  load_extended_font(context.fonts, text, context.resolver, context.system_ini);
  // The image is kept for as long as the base stays the same. A base that failed to load leaves
  // the cache empty and is tried again at the next rebuild.
  if (!text.base_image_cache || text.cached_base_value != text.base_resource) {
    text.cached_base_value = text.base_resource;
    text.base_image_cache = load_base_image(context, text.base_resource);
  }
  TextLayout& layout = text.layout_cache.emplace(
      lay_out_panel(text, render_body(context, *body), context.fonts, context.screen_width));
  if (const auto& mode = context.settings.text_animation) {
    layout.reveal_order = build_reveal_order(*mode, layout.text, context.fonts.effect);
  }
  text.dirty = false;
  // The new line may well give the same key as the old one; without this reset the old picture
  // would stay on show.
  text.last_composition.reset();
  // The button comes before the name, which is aligned to it.
  update_voice_button(text, context.buttons, context.sprites);
  show_name(context, name);
  return true;
}

void apply_pending_alpha_deltas(const MessageContext& context) {
  TextLayer& text = context.text;
  // The list is emptied as it is taken, so each change is applied once.
  for (const PendingAlphaDelta& change : std::exchange(text.pending_alpha_deltas, {})) {
    for (const auto handle : {text.sprite, text.name_sprite}) {
      const Sprite* const sprite = handle ? find_sprite(context.sprites, *handle) : nullptr;
      if (!sprite) continue;
      // The target is kept to a byte: an alpha of 200 with a delta of 100 ends at 255.
      const u8 target = saturate<u8>(i64{sprite->alpha()} + change.delta);
      // Time already gone by is taken off the fade: 1000 ms begun 300 ms ago leaves 700, and an
      // overdue change has 0 left.
      const u32 remaining_ms = saturating_sub(change.duration_ms, context.now_ms - change.start_ms);
      fade_sprite_alpha(context.sprites, *handle, target, remaining_ms);
      TOVA_TRACE(
          "[trace-action] action_alpha_delta applied pending text_layer handle={} delta={} "
          "target={} remaining_ms={}",
          *handle, change.delta, target, remaining_ms);
    }
  }
}

}  // namespace

void update_message_sprites(const MessageContext& context) {
  TextLayer& text = context.text;
  // An initialized layer that is merely hidden keeps its sprites; one that is not initialized
  // loses them.
  if (!text.initialized || !text.visible) return put_away(context, text.initialized);
  // Only a new line, a running reveal or the wait icon can change the picture, so anything else
  // ends here.
  if (!text.dirty && !text.reveal_enabled && !text.wait_icon_shown) return;

  const bool rebuilt = text.dirty || !text.layout_cache;
  if (rebuilt && !rebuild_layout(context)) return put_away(context, false);
  apply_pending_alpha_deltas(context);

  TextLayout& layout = *text.layout_cache;
  // Switching the finished reveal off lets later calls stop at the check above, unless the wait
  // icon is shown. This pass still goes on to compose the completed line.
  if (reveal_remaining_ms(text, context.now_ms) == 0) text.reveal_enabled = false;
  apply_tip_events(context.tips, revealed_units(text, context.tips.unit_total, context.now_ms));
  const CompositionKey key = reveal_progress(text, layout, context.now_ms);
  // The same key is not enough to stop: a sprite removed elsewhere has to be made again.
  const bool on_show = text.sprite && find_sprite(context.sprites, *text.sprite);
  if (text.last_composition == key && on_show) return;

  text.last_composition = key;
  // `rebuilt` goes in as `moves`, so a mere reveal step does not pull the sprite back from where
  // an action has moved it.
  show_picture(context.sprites, text.sprite, compose_panel(text, layout, key), "adv:text",
               {{layout.panel_x, layout.panel_y}, lane_priority(context, kTextPriority), rebuilt});
}

}  // namespace tova
