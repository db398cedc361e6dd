// Entering the jump points that buttons, shortcuts and tips have queued.
#pragma once

#include <span>

#include "script/callback_ring.h"
#include "script/vm.h"

namespace tova {

// Empties the ring. Its points run in order as nested calls, and the last returns to where the
// script was. False when none could be entered.
bool dispatch_button_callbacks(Vm& vm, CallbackRing& ring, std::span<const u32> point_table);

}  // namespace tova
