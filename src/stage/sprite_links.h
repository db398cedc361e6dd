// A child slot follows its parent's position, depth, scale, colour and rotation, running actions
// included.
#pragma once

#include "stage/stage_context.h"

namespace tova {

// The link that keeps a child as it looks now against its parent.
ChildLink measure_child_link(const Sprite& parent, const Sprite& child, Vec2i offset);

// Applies every link once.
void update_sprite_links(const StageContext& context);

// Brings the sources of a parent's target render up to date: their transitions end at once.
void refresh_target_render_lanes(const StageContext& context, i32 parent_slot);

}  // namespace tova
