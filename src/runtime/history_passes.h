// The history's share of a frame, and what the rest of the runtime asks of it.
#pragma once

#include "runtime/world.h"

namespace tova {

HistorySources history_sources(World& world);

// Records the line that a text call is about to show.
void append_history_record(World& world, const LineArgs& line);

// In the order of the frame step.
void rasterize_history_text(World& world);
void update_history_icons(World& world);

// Removes every icon; the next frame builds those that are still wanted.
void clear_history_icons(World& world);

}  // namespace tova
