// Puts a snapshot back into a running game, in two halves that may run in either order. Neither can
// fail: a file was checked when it was read. What a snapshot of an older version lacks stays as it
// is, and so do the settings and the lines read. Sounds start again with the next slice.
#pragma once

#include "save/save_snapshot.h"

namespace tova {

struct World;

// The script, the message, the backlog and the sounds.
void apply_snapshot_to_runtime(World& world, const SaveSnapshot& snapshot);

// Clears the screen and builds the saved sprites, buttons and actions, all under new handles.
void restore_saved_sprites(World& world, const SaveSnapshot& snapshot);

}  // namespace tova
