// Taking things out of slots. The calls differ in how much they leave behind, so this comes in
// steps, each of the first four doing all that the one before it does.
#pragma once

#include "stage/stage_context.h"

namespace tova {

// Removes the slot's sprite, with whatever drives it.
void release_slot_sprite(const StageContext& context, i32 slot);

// Also forgets where the sprite was placed and how it was linked.
void release_placed_sprite(const StageContext& context, i32 slot);

// Also forgets the alpha, the queued animation and the links that name the slot.
void vacate_slot(const StageContext& context, i32 slot);

// Leaves nothing of the slot.
void clear_slot(const StageContext& context, i32 slot);

// Clears every slot and resets the priority cursor.
void clear_all_slots(const StageContext& context);

// Whatever gives a slot a still picture must do this, or the movie's next frame would replace it.
void release_slot_movie(MovieSpriteStore& movies, SpriteSlot& record);

void finish_slot_animation(TaskPool& tasks, SpriteSlot& record);
void cancel_slot_transition(SpriteStore& sprites, SpriteSlot& record);
void remove_retiring_sprite(SpriteStore& sprites, SpriteSlot& record);

// Removes the slot's retired sprites before their time.
void drain_sprite_event_queue(SpriteStore& sprites, SpriteSlot& record);

// Ends the slot's transition when it has started, which removes the old picture.
void settle_slot_transition(SpriteStore& sprites, SpriteSlot& record);

// Ends the transitions that have run their time and removes the retired sprites that are due.
void update_timed_sprites(const StageContext& context);

}  // namespace tova
