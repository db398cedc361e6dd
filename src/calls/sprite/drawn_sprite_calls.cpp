// The calls that make a sprite without an image file: from a text, or from nothing.
#include "base/log.h"
#include "calls/call_tables.h"
#include "calls/sprite/sprite_arguments.h"
#include "font/markup.h"
#include "font/text_render.h"
#include "gfx/sprite_ops.h"
#include "stage/slot_alpha.h"
#include "stage/slot_clearing.h"
#include "stage/slot_position.h"

namespace tova {
namespace {

// A sprite's text is laid out a glyph at a time, which costs far more than its bytes: a text longer
// than any label would hold a frame for seconds, so it is refused before it is laid out, and what
// is laid out is charged.
constexpr size_t kMostSpriteTextBytes = size_t{64} << 10;

// Whether the text is short enough to lay out; a refusal is warned of once, until a text fits.
bool fits_a_sprite(Stage& stage, std::string_view text) {
  if (text.size() <= kMostSpriteTextBytes) {
    stage.long_text_warned = false;
    return true;
  }
  if (!std::exchange(stage.long_text_warned, true)) {
    TOVA_WARN(log::kRuntime,
              "sptext of a text is refused: {} bytes would pass the {} bytes that a text of a "
              "sprite may hold",
              text.size(), kMostSpriteTextBytes);
  }
  return false;
}

// A slot that has a sprite keeps it, with its alpha, colour and scale.
bool show_text_image(const StageContext& context, i32 slot, const RgbaImage& image,
                     std::string name, i32 x, i32 y, i32 z) {
  SpriteSlot* record = context.make_slot(slot, "sptext");
  if (!record) return false;
  release_slot_movie(context.movies, *record);
  const i32 priority = context.stage.priority_base(slot);
  if (const Sprite* sprite = context.slot_sprite(slot)) {
    if (!replace_sprite_surface(context.sprites, sprite->handle, image, std::move(name)))
      return false;
    set_pos_cancel_motion(context.sprites, sprite->handle, x, y, z);
    set_sprite_priority_base(context.sprites, sprite->handle, priority);
    adopt_sprite_position(context, slot);
  } else {
    const auto made = create_rgba_sprite_with_placement(context.sprites, image, to_vec3f(x, y, z),
                                                        priority, std::move(name));
    if (!made) return false;
    record->sprite = made;
  }
  action_alpha_delta(context, slot);
  return true;
}

ExtcallOutcome sptext(CallContext& call, Args<5> args) {
  const auto [slot, operand, x, y, z] = args;
  if (!is_checked_slot(slot)) {
    TOVA_WARN(log::kRuntime, "[trace-sprite] sptext slot out of range: {}", slot);
    return Value{0};
  }
  const auto text = call.strings().resolve_string_or_name(static_cast<u32>(operand));
  const StrippedText visible = strip_text_markup(text.value_or(""));
  if (visible.text.empty() || !fits_a_sprite(call.runtime.stage, visible.text)) return Value{0};
  call.world.work.charge(saturating_mul<u64>(visible.text.size(), kLayoutWorkPerByte));

  TextStyle style = call.runtime.fonts.style;
  style.size = visible.size.value_or(style.size);
  const TextImage image = rasterize_text_or_blank(call.runtime.fonts, style, visible.text);
  // A short text can make a large surface, whose pixels cost far more than its bytes.
  call.world.work.charge(image.pixels.size());
  if (!show_text_image(stage_context(call.world), slot, image, "text:" + visible.text, x, y, z)) {
    return Value{0};
  }
  call.runtime.text.last_text_value = static_cast<u32>(operand);
  call.runtime.text.last_change_ms = call.now();
  TOVA_TRACE("[trace-sprite] sptext slot={} text_value={} size={}x{} pos=({}, {}, {})", slot,
             operand, image.width, image.height, x, y, z);
  return Value{1};
}

ExtcallOutcome sp_create(CallContext& call, Args<1> args) {
  const auto [slot] = args;
  const StageContext context = stage_context(call.world);
  release_placed_sprite(context, slot);
  SpriteSlot* record = context.make_slot(slot, "sp_create");
  if (!record) return Value{0};
  const std::string subject = fmt::format("sp_create slot={}", slot);
  auto init = prepare_image_sprite(call, subject, DecodedImage(*RgbaImage::transparent(1, 1)),
                                   fmt::format("sp_create:{}", slot));
  if (!init) return Value{0};
  init->priority_base = context.stage.priority_base(slot);
  init->visible = false;
  record->sprite = insert_sprite(context.sprites, std::move(*init));
  action_alpha_delta(context, slot);
  TOVA_TRACE("[trace-sprite] {}", subject);
  return Value{1};
}

constexpr Call kRows[] = {
    {22, "sptext", pops<5, sptext>},
    {32, "sp_create", pops<1, sp_create>},
};

}  // namespace

const CallTable kDrawnSpriteCalls = table_of<call_group::kSprite, kRows>;

}  // namespace tova
