/*
 * Turns running transitions into sprite commands and, where two sides show at once, into one
 * picture per transition. emit_transition_draws works out how far each side has faded, then
 * appends either the single visible side or a command naming a texture that is not made yet.
 * prepare_crossfades renders those textures from the returned list; it has to run once the
 * commands are in the frame, because it searches them for the untinted flag. Both steps share the
 * covered area, which fixes the picture's size and offset.
 */
#include "gfx/crossfade.h"

#include "gfx/canvas.h"
#include "gfx/pixel.h"
#include "gfx/quad.h"
#include "gfx/sprite_draw.h"

namespace tova {
namespace {

// Crossfade textures count down from here, far above any surface's id.
constexpr SceneTextureId kFirstCrossfadeTexture = 0xFFFFFFFFFFFFFEFF;

struct Sides {
  std::optional<SpriteDraw> from;
  std::optional<SpriteDraw> to;
  i32 prio = 0;
};

std::optional<SpriteDraw> emit_side(const SpriteStore& store, const Sprite* sprite, u8 alpha,
                                    Vec2i shake) {
  if (!sprite || !sprite->visible || sprite->locked || alpha == 0) return std::nullopt;
  std::optional<SpriteDraw> draw = emit_sprite_draw(*sprite, store);
  if (draw) {
    draw->color.a = static_cast<float>(alpha) / 255;
    draw->dst = draw->dst.moved(shake);
  }
  return draw;
}

Sides emit_sides(const SpriteStore& store, const SpriteTransition& transition, Vec2i shake) {
  const Sprite* incoming = transition.incoming ? find_sprite(store, *transition.incoming) : nullptr;
  const Sprite* outgoing = transition.outgoing ? find_sprite(store, *transition.outgoing) : nullptr;
  if (!incoming && !outgoing) return {};
  // The incoming sprite sets alpha and priority for both sides, even when it is hidden; the
  // outgoing one does so only when there is no incoming sprite.
  const Sprite& leader = incoming ? *incoming : *outgoing;
  const float progress =
      transition.duration_ms == 0
          ? 1
          : static_cast<float>(transition.elapsed_ms) / static_cast<float>(transition.duration_ms);
  const u8 full = flattened_pose(leader).alpha();
  const u8 arrived = trunc_to_byte(progress * full);
  // Subtracting keeps the two alphas adding up to `full`: half way with 255, 127 has arrived and
  // 128 is left, where truncating both would lose one.
  const u8 left = incoming ? full - arrived : trunc_to_byte((1 - progress) * full);
  return {emit_side(store, outgoing, left, shake), emit_side(store, incoming, arrived, shake),
          draw_priority(leader)};
}

PixelRect covered_by(const SpriteDraw& from, const SpriteDraw& to, PixelSize screen) {
  std::array<Vec2f, 8> corners;
  // The inner copy runs first and returns where it stopped, so `from` fills the first four corners
  // and `to` the last four.
  std::ranges::copy(project_quad(to, true),
                    std::ranges::copy(project_quad(from, true), corners.begin()).out);
  return quad_bounds(corners, screen);
}

SpriteDraw target_draw(const CrossfadeDraw& crossfade) {
  const PixelRect& area = crossfade.area;
  SpriteDraw draw = whole_texture_draw(
      crossfade.target, {static_cast<u32>(area.width()), static_cast<u32>(area.height())});
  draw.dst = draw.dst.moved({area.left, area.top});
  // Each side's own colour and shape are drawn into the picture; blend mode and smoothing for the
  // whole come from the incoming side.
  draw.mode = crossfade.to.mode;
  draw.smooth = crossfade.to.smooth;
  return draw;
}

bool is_drawn_untinted(const SceneFrame& frame, SceneTextureId target) {
  return std::ranges::any_of(frame.commands, [&](const DrawCommand& command) {
    const auto* sprite = std::get_if<SpriteDraw>(&command);
    return sprite && sprite->tex == target && sprite->untinted;
  });
}

std::optional<RgbaImage> render_quad_image(const CrossfadeDraw& crossfade, const SpriteStore& store,
                                           bool untinted) {
  const PixelRect& area = crossfade.area;
  std::optional<RgbaImage> image = RgbaImage::transparent(area.width(), area.height());
  if (!image) return std::nullopt;
  Canvas canvas(*image, PixelTarget::Sum);
  for (SpriteDraw layer : {crossfade.from, crossfade.to}) {
    const SpriteSurface* surface = find_in(store.pictures.surfaces(), SpriteSurfaceId{layer.tex});
    if (!surface) return std::nullopt;
    // Shifts the layer into the picture's own pixels: with the area starting at x 100, a side at x
    // 130 is drawn at 30, and target_draw adds the 100 back.
    layer.dst = layer.dst.moved({-area.left, -area.top});
    layer.untinted = untinted;
    canvas.draw(layer, *surface);
  }
  // Textures have straight alpha; left as it is, the sum would darken soft edges.
  unpremultiply_row(image->pixels.edit().data(), size_t{image->width} * image->height);
  return image;
}

}  // namespace

std::vector<CrossfadeDraw> emit_transition_draws(const SpriteStore& store, PixelSize screen,
                                                 Vec2i shake, std::vector<SpriteDraw>& draws) {
  std::vector<CrossfadeDraw> crossfades;
  for (const auto& [handle, transition] : store.transitions) {
    if (transition.stage == TransitionStage::Idle || transition.kind == 0) continue;
    const auto [from, to, prio] = emit_sides(store, transition, shake);
    std::optional<SpriteDraw> draw = to ? to : from;
    if (from && to) {
      const PixelRect area = covered_by(*from, *to, screen);
      if (area.empty()) continue;
      crossfades.push_back({*from, *to, kFirstCrossfadeTexture - handle.value, area});
      draw = target_draw(crossfades.back());
    }
    if (draw) draws.emplace_back(*draw).prio = prio;
  }
  return crossfades;
}

void prepare_crossfades(std::span<const CrossfadeDraw> crossfades, const SpriteStore& store,
                        u64 frame_counter, SceneFrame& frame) {
  for (const CrossfadeDraw& crossfade : crossfades) {
    auto image = render_quad_image(crossfade, store, is_drawn_untinted(frame, crossfade.target));
    // Without a picture no texture is added, and the compositor skips the command that names it.
    if (image) frame.textures.push_back({crossfade.target, frame_counter, std::move(*image)});
  }
}

}  // namespace tova
