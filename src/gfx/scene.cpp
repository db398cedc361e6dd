/*
 * Builds the frame for one moment: render nodes become sprite draws in priority order, the shake
 * moves them, and transitions are emitted beside them before the order is settled. Textures are
 * found from the ids that the commands name, so the commands must be in place before they are
 * collected. The copy-mode latch lives in the store and carries over from one call to the next.
 */
#include "gfx/scene.h"

#include <algorithm>

#include "gfx/crossfade.h"
#include "gfx/sprite_draw.h"

namespace tova {
namespace {

std::optional<RasterLayer> raster_request(const SpriteStore& store) {
  if (!store.raster || !store.raster->fx.is_drawn() || !store.raster_latch) return std::nullopt;
  return RasterLayer{store.raster->max_priority, store.raster->fx.wave};
}

// The first `kCopy` draw sets the latch for itself and those after it, while earlier ones keep
// what the store held before. From a clear latch, modes 1, 11, 1 give false, true, true, so the
// draws must already be in their final order.
void apply_copy_mode_latch(SpriteStore& store, std::span<SpriteDraw> draws) {
  for (SpriteDraw& draw : draws) {
    if (draw.mode == draw_mode::kCopy) store.opaque = store.untinted = true;
    draw.opaque = store.opaque;
    draw.untinted = store.untinted;
  }
}

void add_flash(SceneFrame& frame, const ScreenFlash& flash, u32 now_ms) {
  ColorF color = flash.color;
  color.a = screen_flash_alpha(flash, now_ms);
  const QuadRect screen{0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height)};
  if (color.a > 0) frame.commands.emplace_back(SolidQuad{screen, color});
}

}  // namespace

std::vector<SpriteDraw> sort_render_nodes(const SpriteStore& store) {
  std::vector<RenderNode> nodes;
  nodes.reserve(store.render_nodes.size());
  for (const auto& [id, node] : store.render_nodes) nodes.push_back(node);
  std::ranges::stable_sort(nodes, {}, &RenderNode::priority);

  std::vector<SpriteDraw> draws;
  draws.reserve(nodes.size());
  for (const RenderNode& node : nodes) {
    const Sprite* sprite = find_sprite(store, node.sprite);
    if (!sprite || sprite->transition != 0 || !sprite->visible || sprite->locked) continue;
    if (std::optional<SpriteDraw> draw = emit_sprite_draw(*sprite, store)) {
      // When `delta.dz` is not 0, the priority from `emit_sprite_draw` stands. The result may then
      // be out of order, which is why `update_scene` tests the order again.
      if (sprite->delta.dz == 0) draw->prio = node.priority;
      draws.push_back(*draw);
    }
  }
  return draws;
}

void collect_textures(SceneFrame& frame, const SpriteStore& store) {
  std::vector<SceneTextureId> ids;
  ids.reserve(frame.commands.size());
  for (const DrawCommand& command : frame.commands) {
    if (const auto* sprite = std::get_if<SpriteDraw>(&command)) ids.push_back(sprite->tex);
  }
  std::ranges::sort(ids);
  // `unique` drops only equal neighbours, hence the sort before it.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  frame.textures.reserve(frame.textures.size() + ids.size());
  for (const SceneTextureId id : ids) {
    if (const SpriteSurface* surface = find_in(store.pictures.surfaces(), SpriteSurfaceId{id})) {
      frame.textures.push_back({id, surface->revision, *surface});
    }
  }
}

SceneFrame update_scene(SpriteStore& store, SceneInputs inputs) {
  const PixelSize screen = inputs.size.at_least_one();
  SceneFrame frame{.status_text = std::move(inputs.status_text),
                   .clear_color = inputs.clear_color,
                   .raster_layer = raster_request(store),
                   .width = screen.width,
                   .height = screen.height};

  const Vec2i shake = screen_shake_offset(inputs.shake, inputs.now_ms);
  std::vector<SpriteDraw> draws = sort_render_nodes(store);
  for (SpriteDraw& draw : draws) draw.dst = draw.dst.moved(shake);
  const std::vector<CrossfadeDraw> crossfades = emit_transition_draws(store, screen, shake, draws);
  if (!std::ranges::is_sorted(draws, {}, &SpriteDraw::prio)) {
    std::ranges::stable_sort(draws, {}, &SpriteDraw::prio);
  }
  apply_copy_mode_latch(store, draws);
  frame.commands.assign(draws.begin(), draws.end());

  prepare_crossfades(crossfades, store, inputs.frame_counter, frame);
  collect_textures(frame, store);
  // The flash goes in last, so that it lies over the commands already there.
  add_flash(frame, inputs.flash, inputs.now_ms);
  return frame;
}

}  // namespace tova
