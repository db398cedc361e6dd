// The stage's share of a frame, and the views of the world through which the stage works.
#pragma once

#include "runtime/world.h"
#include "stage/action_context.h"

namespace tova {

StageContext stage_context(World& world);
ActionContext action_context(World& world);

// The handle that a slot, a button or the message window holds now.
std::optional<SpriteHandle> find_target_sprite(const Runtime& runtime, SpriteTarget target);

// In the order of the frame step.
void update_timed_sprites(World& world);
void action_position_commit(World& world);
void run_actions(World& world);
void drain_action_queue(World& world);
void expire_screen_effects(World& world);

// Clears the action banks that waited for a click wait to end.
void finish_actions(World& world);

// Binds a loaded action state to the sprites that exist by now.
void apply_restored_sprite_states(World& world);

}  // namespace tova
