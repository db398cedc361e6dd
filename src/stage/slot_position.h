// Keeps a slot's native placement and its sprite's position in step.
#pragma once

#include "stage/stage_context.h"

namespace tova {

// The space in which the slot's sprite holds its position.
PixelSize sprite_space(const SpriteSlot& record, PixelSize screen);

// Writes the slot's native position and scale into its sprite, when it has both.
void sprite_native_commit(const StageContext& context, i32 slot);

// The other way round, for a sprite that was moved by other means: without this, the next commit
// would throw it back.
void adopt_sprite_position(const StageContext& context, i32 slot);

// Applies the slot's aspect position type to where its sprite stands now.
void sprite_aspect_convert_pos(const StageContext& context, i32 slot);

// The running position deltas' step of one frame.
void commit_position_deltas(const StageContext& context);

}  // namespace tova
