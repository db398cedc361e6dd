// The click waits of the main script travel in a file's host checkpoint, which the format keeps for
// such state and which readers that do not know them carry and pass over. A checkpoint is taken as
// ours by its lead word; any other is carried as it came.
#pragma once

#include "base/result.h"
#include "save/save_snapshot.h"

namespace tova {

// Before writing: the waits into a checkpoint of ours, when the snapshot carries no other.
void put_waits_in_checkpoint(SaveSnapshot& snapshot);

// After reading: a checkpoint of ours back into the waits. Fails for one that does not hold waits
// that the script can come back to.
Result<> take_waits_from_checkpoint(SaveSnapshot& snapshot);

}  // namespace tova
