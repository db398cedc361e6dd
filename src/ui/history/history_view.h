// Shows the history window through the sprite "history:text".
#pragma once

#include "gfx/sprite_store.h"
#include "ui/history/history_window.h"

namespace tova {

// Hides the sprite while the window is closed. Draws only when the picture has changed.
void show_history_window(HistoryWindow& window, HistorySources sources, SpriteStore& sprites,
                         i32 priority_cursor);

}  // namespace tova
