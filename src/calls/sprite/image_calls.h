// Putting a picture into a slot and emptying slots, for the movie calls that do so too.
#pragma once

#include "calls/call.h"

namespace tova {

// Of `placement`, the mode and the three coordinates count. False when the name gave no picture.
bool set_slot_image(CallContext& call, i32 name_operand, i32 slot, SlotPlacement placement);

// Slot -1 stands for all of them.
void clear_slots(CallContext& call, i32 slot);

}  // namespace tova
