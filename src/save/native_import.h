// Turns a slot file of the older engine into a snapshot. The image of the Brisane game is rebuilt
// whole; of any other game's, only the place in the script and the current line can be found.
#pragma once

#include "assets/asset_resolver.h"
#include "save/save_snapshot.h"
#include "save/slot_file.h"
#include "script/string_operands.h"

namespace tova {

// `running` is a snapshot of the running game without its scene, and supplies what the file lacks.
std::optional<SaveSnapshot> load_slot_native(SlotFiles& slots, i32 slot, SaveSnapshot running,
                                             const AssetResolver& resolver, StringOperands strings);

}  // namespace tova
