// The saves that are held in memory because their files could not be written. Their pictures are
// shared with the scene, but each keeps alive those that the scene has dropped since, so what they
// keep beyond the scene has a budget of its own.
#pragma once

#include <map>
#include <set>

#include "save/save_snapshot.h"

namespace tova {

// 1 GiB, the same as the scene's, so that the two together cannot exceed twice that.
inline constexpr u64 kMemorySavesBudgetBytes = kSurfaceBudgetBytes;

// Holds `snapshot` as the save of `slot`, replacing the one held before, unless the held saves
// would then keep more than `kMemorySavesBudgetBytes` of pixels that are not among `scene`'s
// buffers, each buffer counted once. A save refused leaves the held ones as they were.
Result<> hold_memory_save(std::map<i32, SharedSnapshot>& saves, i32 slot, SharedSnapshot snapshot,
                          const std::set<const u8*>& scene);

}  // namespace tova
