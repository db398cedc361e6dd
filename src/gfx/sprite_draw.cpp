/*
 * Turns a sprite into a draw command. It finds the surface, adds the action offsets to the pose,
 * places and scales the rectangle, and drops the sprite if nothing would show. The command carries
 * both the drawn values and the unprocessed ones, which the log checks read. The store is only
 * read; the one thing written is the sprite's flag for having been warned of.
 */
#include "gfx/sprite_draw.h"

#include <cmath>
#include <utility>

#include "base/arithmetic.h"
#include "base/debug_text.h"
#include "base/log.h"
#include "gfx/quad.h"

namespace tova {
namespace {

// A uniformly scaled sprite is drawn with a diagonal no longer than this.
constexpr float kMaxDiagonal = 4096;

Vec2f source_size(const PixelRect& src) {
  return {static_cast<float>(saturate<i32>(src.width())),
          static_cast<float>(saturate<i32>(src.height()))};
}

Vec2f drawn_scale(const SpritePose& pose, Vec2f source) {
  // fmax returns the other operand when one is NaN, so a NaN scale becomes 0, as a negative one
  // does.
  const float scale = std::fmax(pose.scale, 0.0f);
  // Separate scales skip the cap on the diagonal.
  if (pose.second_scale) return {scale, std::fmax(*pose.second_scale, 0.0f)};
  const float diagonal = std::sqrt(source.x * source.x + source.y * source.y);
  // A source of 1200 by 1600 has a diagonal of 2000; a scale of 3 would make it 6000, so it is
  // capped at 2.048. An empty source has a diagonal of 0, which never exceeds the limit, so the
  // division below is not reached with it.
  const bool too_long = std::isfinite(scale) && scale * diagonal > kMaxDiagonal;
  const float capped = too_long ? kMaxDiagonal / diagonal : scale;
  return {capped, capped};
}

QuadRect placed_rect(const Sprite& sprite, const SpritePose& pose) {
  const Vec2f source = source_size(sprite.src_rect);
  const Vec2f scale = drawn_scale(pose, source);
  // The position is cut to whole pixels before the offset is added, and the sum saturates rather
  // than overflowing.
  QuadRect rect{static_cast<float>(saturating_add(trunc_sat(pose.pos.x), sprite.offset.x)),
                static_cast<float>(saturating_add(trunc_sat(pose.pos.y), sprite.offset.y)),
                source.x * scale.x, source.y * scale.y};
  const bool scaled = std::abs(scale.x - 1) > kNearZero || std::abs(scale.y - 1) > kNearZero;
  // Moves the corner back by half the growth, so that the centre stays put: 100 pixels wide at x
  // 50 and scaled by 2, it is 200 wide at x 0, with its centre still at 100. A rotated sprite gets
  // this even when it scales from its corner.
  if (rotation_within_turn(pose.rotation.z) != 0 || (sprite.center_scale && scaled)) {
    rect.x -= (rect.w - source.x) / 2;
    rect.y -= (rect.h - source.y) / 2;
  }
  return rect;
}

QuadRect normalised(const PixelRect& src, Vec2f texture) {
  const Vec2f size = source_size(src);
  return {static_cast<float>(src.left) / texture.x, static_cast<float>(src.top) / texture.y,
          size.x / texture.x, size.y / texture.y};
}

ColorF unit_color(u32 argb) {
  const auto unit = [&](int shift) { return static_cast<float>(argb >> shift & 0xFF) / 255; };
  return {unit(16), unit(8), unit(0), unit(24)};
}

std::optional<RasterWave> current_wave(const Sprite& sprite, const SpriteStore& store) {
  const SpriteFx* fx = sprite.fx ? find_in(store.fx, *sprite.fx) : nullptr;
  return fx && fx->is_drawn() ? std::optional(fx->wave) : std::nullopt;
}

void warn_of_broken_invariants(const Sprite& sprite, const SpriteDraw& draw, PixelSize surface) {
  const PixelRect& src = draw.src_px;
  const QuadRect& dst = draw.dst;
  const bool bad_source = src.empty() || src.within(PixelRect::whole(surface)) != src;
  const bool bad_dst = std::abs(dst.x) > kSaneSpriteExtent || std::abs(dst.y) > kSaneSpriteExtent ||
                       dst.w <= 0 || dst.h <= 0;
  // A background ignores its scale, so that is not checked. The scale tested is the pose's own,
  // before the cap on the diagonal.
  const bool bad_scale = sprite.source_kind != SpriteSource::Background &&
                         (draw.scale <= 0 || draw.scale > kSaneSpriteScale);
  // The exchange runs only when something is broken, so a sound draw leaves the flag unset and the
  // first bad one is still reported.
  if ((!bad_source && !bad_dst && !bad_scale) || std::exchange(sprite.invariant_reported, true))
    return;
  TOVA_WARN(kSpriteLog,
            "[trace-sprite-invariant] op=draw source={} dst=({:.1f},{:.1f},{:.1f}x{:.1f}) "
            "pos=({:.1f},{:.1f},{:.1f}) offset=({},{}) scale={:.3f} src_rect=({},{},{},{}) "
            "surface={}x{} tex={}x{} cell={}x{} bad_source={} bad_dst={} bad_scale={}",
            sprite.source_name, dst.x, dst.y, dst.w, dst.h, draw.raw_pos.x, draw.raw_pos.y,
            draw.raw_pos.z, draw.offset.x, draw.offset.y, draw.scale, src.left, src.top, src.right,
            src.bottom, surface.width, surface.height, draw.tex_size.width, draw.tex_size.height,
            draw.cell.width, draw.cell.height, bad_source, bad_dst, bad_scale);
}

// Only standing figures, backgrounds, event pictures and faces are traced.
void trace_draw(const Sprite& sprite, const SpriteDraw& draw, u8 alpha) {
  const std::string_view prefix = std::string_view(sprite.source_name).substr(0, 2);
  if (prefix != "ST" && prefix != "BK" && prefix != "EV" && prefix != "FA") return;
  std::optional<std::pair<float, float>> projection;
  if (const auto& factors = sprite.native_projection) projection.emplace(factors->x, factors->y);
  TOVA_DEBUG(kSpriteLog,
             "[trace-sprite-draw] handle={} name={} pos=({},{},{}) src={}x{} scale={:.3f} "
             "native_projection={} dst=({:.1f},{:.1f},{:.1f},{:.1f}) alpha={} priority={}",
             sprite.handle, sprite.source_name, draw.raw_pos.x, draw.raw_pos.y, draw.raw_pos.z,
             draw.src_px.width(), draw.src_px.height(), draw.scale, debug_text(projection),
             draw.dst.x, draw.dst.y, draw.dst.w, draw.dst.h, alpha, draw.prio);
}

}  // namespace

std::optional<SpriteDraw> emit_sprite_draw(const Sprite& sprite, const SpriteStore& store) {
  const SpriteSurface* surface = find_in(store.pictures.surfaces(), sprite.surface);
  if (!surface) return std::nullopt;
  const SpritePose pose = flattened_pose(sprite);
  const Vec2f texture{static_cast<float>(surface->width), static_cast<float>(surface->height)};
  // A background takes the whole surface's size here, though its texture coordinates still come
  // from its source rectangle.
  QuadRect dst = sprite.source_kind == SpriteSource::Background
                     ? QuadRect{0, 0, texture.x, texture.y}
                     : placed_rect(sprite, pose);
  // The projection comes after placement and applies to backgrounds as well.
  if (sprite.native_projection) dst = dst.scaled(*sprite.native_projection);
  // Written as a negated test so that a NaN side, which fails every comparison, is dropped too.
  if (!(std::abs(dst.w) > kNearZero && std::abs(dst.h) > kNearZero)) return std::nullopt;

  // Without a profile, a mode from kModulate up is drawn as the normal one; the sprite itself
  // keeps its mode.
  const bool mode_allowed = sprite.profile != 0 || sprite.draw_mode < draw_mode::kModulate;
  const SpriteDraw draw{
      .fx = current_wave(sprite, store),
      .tex = sprite.surface.value,
      .dst = dst,
      .src_uv = normalised(sprite.src_rect, texture),
      .src_px = sprite.src_rect,
      .color = unit_color(pose.color),
      .prio = draw_priority(sprite),
      .rotation = pose.rotation,
      .mode = mode_allowed ? sprite.draw_mode : draw_mode::kNormal,
      .smooth = sprite.draw_flag,
      .tex_size = sprite.tex_size,
      .cell = sprite.cell_size,
      .offset = sprite.offset,
      .center = {static_cast<float>(sprite.center.x), static_cast<float>(sprite.center.y)},
      .raw_pos = pose.pos,
      .scale = pose.scale};
  // With warnings off, neither helper runs, and the sprite's one report is not used up.
  if (log::enabled(log::Level::Warn, kSpriteLog)) {
    warn_of_broken_invariants(sprite, draw, surface->size());
    trace_draw(sprite, draw, pose.alpha());
  }
  return draw;
}

}  // namespace tova
