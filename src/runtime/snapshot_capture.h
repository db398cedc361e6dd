// Takes a snapshot of a running game. It cannot fail: what a save has no room for is left out. No
// pixels are copied. The title and the thumbnail are the caller's to fill in.
#pragma once

#include <string_view>

#include "save/save_snapshot.h"

namespace tova {

struct World;

// Everything but the sprites, the buttons and the actions.
SaveSnapshot capture_save_snapshot(const World& world);

SaveSnapshot capture_runtime_snapshot(const World& world);

// The tips as they will be once `text`, the line on show, is fully revealed.
TipsState build_savepoint_tips(const World& world, std::string_view text);

}  // namespace tova
