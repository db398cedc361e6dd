// Changes to a sprite that take effect at once, and the hit test. Those of position, depth and
// priority keep the drawing order up to date; a field changed through `find_sprite` does not.
#pragma once

#include "gfx/sprite_store.h"

namespace tova {

// These two leave a running position tween alone.
bool set_pos(SpriteStore& store, SpriteHandle handle, Vec3f pos);
bool move_pos(SpriteStore& store, SpriteHandle handle, Vec3f by);

bool set_pos_cancel_motion(SpriteStore& store, SpriteHandle handle, i32 x, i32 y, i32 z);
bool set_sprite_priority_base(SpriteStore& store, SpriteHandle handle, i32 base);

// Brings the drawing order up to date with the sprite's depth and priority base.
void rekey_render_node(SpriteStore& store, const Sprite& sprite);

// Each of these three ends a tween of the same property.
bool set_sprite_scale(SpriteStore& store, SpriteHandle handle, float scale);
bool set_sprite_scale_pair(SpriteStore& store, SpriteHandle handle, float scale, float second);
bool set_sprite_alpha(SpriteStore& store, SpriteHandle handle, u8 alpha);

bool set_sprite_visible(SpriteStore& store, SpriteHandle handle, bool visible);
bool set_sprite_cell_size(SpriteStore& store, SpriteHandle handle, PixelSize size);

// The whole texture when `rect` is absent.
bool set_sprite_source_rect(SpriteStore& store, SpriteHandle handle, std::optional<PixelRect> rect);

// Shows one cell of a sheet; a cell beyond the end shows the last.
bool select_sprite_cell(SpriteStore& store, SpriteHandle handle, i32 column, i32 row);

bool set_sprite_media_link(SpriteStore& store, SpriteHandle handle, std::optional<Vec2f> factors);

// Writes the whole state, and re-keys the render node.
bool apply_sprite_state(SpriteStore& store, SpriteHandle handle, SpriteState state);

// In logical pixels, against the unscaled and unrotated rectangle.
bool sprite_contains_point(const SpriteStore& store, SpriteHandle handle, i32 x, i32 y,
                           bool alpha_test);

}  // namespace tova
