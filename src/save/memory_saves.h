// The saves and checkpoints that are held in memory because their files could not be written.
// Their pictures are shared with the scene, but each keeps alive those that the scene has dropped
// since; and each holds its own copy of the script's memories and texts, the string bank among
// them. What they keep beyond the scene has a budget of its own, one for both.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "base/hold_budget.h"
#include "save/save_snapshot.h"

namespace tova {

using HeldSnapshots = std::vector<const SaveSnapshot*>;

// What a snapshot holds besides its pictures: its memories, texts and records, by their sizes.
u64 held_bytes(const SaveSnapshot& save);

// Fails, without a warning, when `adding`, held beside `held`, would make them keep more than the
// `HeldSaves` bound of `budget`: what they hold besides pictures, and the pixels that are not among
// `scene`'s buffers, each buffer and each snapshot counted once.
Result<> check_memory_budget(HoldBudget& budget, const SaveSnapshot& adding,
                             const HeldSnapshots& held, const std::set<const u8*>& scene);

// Holds `snapshot` as the save of `slot`, replacing the one held before, unless it does not fit in
// the budget beside the other saves and `also_held`. A save refused leaves the held ones as they
// were, and the refusal is warned of once until the bound next grants one.
Result<> hold_memory_save(HoldBudget& budget, std::map<i32, SharedSnapshot>& saves, i32 slot,
                          SharedSnapshot snapshot, HeldSnapshots also_held,
                          const std::set<const u8*>& scene);

HeldSnapshots held_snapshots(const std::map<i32, SharedSnapshot>& saves);

}  // namespace tova
