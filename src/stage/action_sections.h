// The start and the end of one section of an action line.
#pragma once

#include "stage/action_context.h"

namespace tova {

// A save may hold a section with too few arguments. Nothing here or in action_offsets.h takes one.
bool is_complete(const ActionSection& section);

// Finds the section's targets and does what it does once: a sound, a change of cell.
RunningSection start_action_section(const ActionContext& context, const ActionSection& section);

// Adds the section's final offset to the pending ones.
void end_action_section(const ActionContext& context, const ActionSection& section,
                        const RunningSection& running);

}  // namespace tova
