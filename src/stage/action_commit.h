// Where the actions' offsets meet the sprites.
#pragma once

#include "stage/action_context.h"

namespace tova {

// Writes the pending offsets, plus the running ones of `last_frame`, into the sprites' `delta`.
void action_commit_step(const ActionContext& context);

// Makes every pending offset part of its sprite. A commit must follow.
void bake_pending_offsets(const ActionContext& context);

// After a load, finds the sprites that the actions refer to and gives them their saved looks. The
// message window's sprites may come later, so their records wait. With `name_keeps_y` the speaker's
// name stays at the height where it stands.
void apply_restored_sprite_states(const ActionContext& context, bool name_keeps_y);

}  // namespace tova
