// What a snapshot holds of the moment beyond the format's own fields, the click waits of the main
// script and the choice that it had open, travels in a file's host checkpoint, which the format
// keeps for such state and which readers that do not know it carry and pass over. A checkpoint is
// taken as ours by its lead word; any other is carried as it came.
#pragma once

#include "base/result.h"
#include "save/save_snapshot.h"

namespace tova {

// Before writing: the waits and the choice into a checkpoint of ours, when the snapshot carries no
// other.
void put_resume_state_in_checkpoint(SaveSnapshot& snapshot);

// After reading: a checkpoint of ours back into the waits and the choice. Fails for one that does
// not hold waits that the script can come back to, or a choice that can be declared.
Result<> take_resume_state_from_checkpoint(SaveSnapshot& snapshot);

}  // namespace tova
