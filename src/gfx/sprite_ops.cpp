/*
 * Changes one sprite at a time, looked up by handle, and tests points against it. The setters go
 * through change_sprite, so their answer is false when the handle finds nothing. Those that must
 * win over a running tween cancel it first, or advance_sprite_motions would write over them on the
 * next frame. Changes of position or priority base end in rekey_render_node, which copies the new
 * draw priority into the sprite's render node.
 */
#include "gfx/sprite_ops.h"

#include <cmath>
#include <utility>

#include "base/arithmetic.h"
#include "base/log.h"
#include "gfx/pixel.h"

namespace tova {
namespace {

template <typename Change>
bool change_sprite(SpriteStore& store, SpriteHandle handle, Change change) {
  Sprite* sprite = find_sprite(store, handle);
  if (sprite) change(*sprite);
  return sprite != nullptr;
}

// Erases the motion once its last tween is gone, so that idle entries do not stay in
// store.motions. The erase invalidates iterators to that entry, so this must not run from inside
// advance_motion.
template <typename Value>
void cancel_tween(SpriteStore& store, SpriteHandle handle,
                  std::optional<Tween<Value>> SpriteMotion::*tween) {
  SpriteMotion* motion = find_in(store.motions, handle);
  if (!motion) return;
  (motion->*tween).reset();
  if (motion->is_idle()) store.motions.erase(handle);
}

// Only reports: the caller places the sprite regardless. NaN fails the comparisons and so counts
// as out of range; z and second_scale are not looked at.
void trace_sprite_invariant(std::string_view op, const Sprite& sprite, Vec3f pos) {
  const bool sane = std::abs(pos.x) <= kSaneSpriteExtent && std::abs(pos.y) <= kSaneSpriteExtent &&
                    sprite.scale > 0 && sprite.scale <= kSaneSpriteScale;
  // The exchange runs only for a bad placement, so a good one leaves the flag alone and the first
  // bad one is still logged.
  if (sane || std::exchange(sprite.invariant_reported, true)) return;
  const PixelRect& src = sprite.src_rect;
  TOVA_WARN(kSpriteLog,
            "[trace-sprite-invariant] op={} handle={} source={} old_pos=({},{},{}) "
            "new_pos=({},{},{}) scale={:.3f} src_rect=({},{},{},{}) tex={}x{} cell={}x{}",
            op, sprite.handle, sprite.source_name, sprite.pos.x, sprite.pos.y, sprite.pos.z, pos.x,
            pos.y, pos.z, sprite.scale, src.left, src.top, src.right, src.bottom,
            sprite.tex_size.width, sprite.tex_size.height, sprite.cell_size.width,
            sprite.cell_size.height);
}

// The trace comes first because it logs sprite.pos as the old position; the re-key comes last
// because it reads the new one.
void place(SpriteStore& store, std::string_view op, Sprite& sprite, Vec3f pos) {
  trace_sprite_invariant(op, sprite, pos);
  sprite.pos = pos;
  rekey_render_node(store, sprite);
}

bool set_scales(SpriteStore& store, SpriteHandle handle, float scale, std::optional<float> second) {
  cancel_tween(store, handle, &SpriteMotion::scale_tween);
  return change_sprite(store, handle, [&](Sprite& sprite) {
    sprite.scale = scale;
    sprite.second_scale = second;
  });
}

// Where cell `index` begins along one axis of a sheet.
u32 cell_start(i32 index, u32 cell, u32 sheet, bool profile) {
  // With cells of 100 on a sheet of 450, index 4 starts at 400 without a profile and at 350 with
  // one; index 5 starts at 350 in both.
  if (!profile) {
    // A negative index becomes a large unsigned offset: -1 with cells of 64 gives 4294967232, past
    // a sheet of 256, so the last cell at 192 is taken.
    const u32 start = static_cast<u32>(index) * cell;
    return start < sheet ? start : sheet - cell;
  }
  // set_sprite_cell_size stores a size as given, so a zero can arrive here and would be a divisor
  // below.
  cell = std::max(cell, 1u);
  const u32 count = sheet / cell;
  // On a sheet of 401 with cells of 100, index 3 starts at 300 and index 4 does too, where sheet -
  // cell would give 301.
  if (index < static_cast<i32>(count)) return static_cast<u32>(index) * cell;
  // A sheet with one pixel to spare keeps its last cell on the grid.
  return sheet % cell == 1 ? cell * (count - 1) : sheet - cell;
}

}  // namespace

bool set_pos(SpriteStore& store, SpriteHandle handle, Vec3f pos) {
  return change_sprite(store, handle,
                       [&](Sprite& sprite) { place(store, "set_pos", sprite, pos); });
}

bool move_pos(SpriteStore& store, SpriteHandle handle, Vec3f by) {
  return change_sprite(store, handle,
                       [&](Sprite& sprite) { place(store, "move_pos", sprite, sprite.pos + by); });
}

bool set_pos_cancel_motion(SpriteStore& store, SpriteHandle handle, i32 x, i32 y, i32 z) {
  cancel_tween(store, handle, &SpriteMotion::pos_tween);
  return set_pos(store, handle,
                 {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
}

bool set_sprite_priority_base(SpriteStore& store, SpriteHandle handle, i32 base) {
  return change_sprite(store, handle, [&](Sprite& sprite) {
    sprite.priority_base = base;
    rekey_render_node(store, sprite);
  });
}

// Call it after the sprite's fields are written, since draw_priority reads them as they stand.
// Without a node it does nothing.
void rekey_render_node(SpriteStore& store, const Sprite& sprite) {
  if (RenderNode* node = find_in(store.render_nodes, sprite.render_node)) {
    node->priority = draw_priority(sprite);
  }
}

bool set_sprite_scale(SpriteStore& store, SpriteHandle handle, float scale) {
  // A single scale also drops the second one that set_sprite_scale_pair left.
  return set_scales(store, handle, scale, std::nullopt);
}

bool set_sprite_scale_pair(SpriteStore& store, SpriteHandle handle, float scale, float second) {
  return set_scales(store, handle, scale, second);
}

bool set_sprite_alpha(SpriteStore& store, SpriteHandle handle, u8 alpha) {
  cancel_tween(store, handle, &SpriteMotion::alpha_tween);
  return change_sprite(store, handle, [&](Sprite& sprite) { sprite.set_alpha(alpha); });
}

bool set_sprite_visible(SpriteStore& store, SpriteHandle handle, bool visible) {
  return change_sprite(store, handle, [&](Sprite& sprite) { sprite.visible = visible; });
}

bool set_sprite_cell_size(SpriteStore& store, SpriteHandle handle, PixelSize size) {
  return change_sprite(store, handle, [&](Sprite& sprite) { sprite.cell_size = size; });
}

bool set_sprite_source_rect(SpriteStore& store, SpriteHandle handle,
                            std::optional<PixelRect> rect) {
  return change_sprite(store, handle, [&](Sprite& sprite) {
    sprite.src_rect = rect.value_or(PixelRect::whole(sprite.tex_size));
  });
}

bool select_sprite_cell(SpriteStore& store, SpriteHandle handle, i32 column, i32 row) {
  return change_sprite(store, handle, [&](Sprite& sprite) {
    const PixelSize cell = sprite.cell_size;
    // With 64x64 cells on a 256x128 sheet, column 1 and row 1 give the rectangle from 64,64 to
    // 128,128; column 9 falls back to x = 192.
    const u32 x = cell_start(column, cell.width, sprite.tex_size.width, sprite.profile != 0);
    const u32 y = cell_start(row, cell.height, sprite.tex_size.height, sprite.profile != 0);
    sprite.src_rect = {static_cast<i32>(x), static_cast<i32>(y), static_cast<i32>(x + cell.width),
                       static_cast<i32>(y + cell.height)};
  });
}

bool set_sprite_media_link(SpriteStore& store, SpriteHandle handle, std::optional<Vec2f> factors) {
  return change_sprite(store, handle, [&](Sprite& sprite) { sprite.native_projection = factors; });
}

bool apply_sprite_state(SpriteStore& store, SpriteHandle handle, SpriteState state) {
  state.tex_size = state.tex_size.at_least_one();
  state.cell_size = state.cell_size.at_least_one();
  return change_sprite(store, handle, [&](Sprite& sprite) {
    // Assigns only the SpriteState part, so the fields that Sprite itself adds keep their values.
    // The re-key has to see the new state.
    static_cast<SpriteState&>(sprite) = std::move(state);
    rekey_render_node(store, sprite);
  });
}

bool sprite_contains_point(const SpriteStore& store, SpriteHandle handle, i32 x, i32 y,
                           bool alpha_test) {
  const Sprite* sprite = find_sprite(store, handle);
  if (!sprite || !sprite->visible) return false;
  const Vec3f pos = flattened_pose(*sprite).pos;
  const PixelRect& src = sprite->src_rect;
  // Widened to i64 so that extreme coordinates do not overflow the subtraction. The far edges are
  // outside: with a width of 64, an inside_x of 63 hits and 64 misses.
  const i64 inside_x = i64{x} - trunc_or_min(pos.x) - sprite->offset.x;
  const i64 inside_y = i64{y} - trunc_or_min(pos.y) - sprite->offset.y;
  if (inside_x < 0 || inside_y < 0 || inside_x >= src.width() || inside_y >= src.height()) {
    return false;
  }
  const SpriteSurface* surface = find_in(store.pictures.surfaces(), sprite->surface);
  // Without the alpha test, or without pixels to look at, the rectangle alone decides.
  if (!alpha_test || !surface) return true;
  const auto column = static_cast<u64>(inside_x + src.left);
  const auto row = static_cast<u64>(inside_y + src.top);
  // The bounds are tested before the pixel is read. A point beyond the picture, possible when
  // src_rect reaches past it, counts as a hit; a negative column or row is huge as u64 and ends
  // the same way.
  return column >= surface->width || row >= surface->height ||
         surface->pixel(column, row)[kAlpha] != 0;
}

}  // namespace tova
