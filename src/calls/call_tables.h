// Every table of system calls. Each is defined beside its handlers; the dispatcher builds its
// routes from the list at the end.
#pragma once

#include "calls/call.h"

namespace tova {

// The script and the system.

// Sprites, actions and effects.

// Text and tips.

// Input, buttons, selections and the history.

// Sound.

// Movies.

// Saving.

inline constexpr std::initializer_list<const CallTable*> kCallTables = {
    // The script and the system.

    // Sprites, actions and effects.

    // Text and tips.

    // Input, buttons, selections and the history.

    // Sound.

    // Movies.

    // Saving.

};

}  // namespace tova
