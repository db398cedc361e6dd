// How far each kind of section has moved its sprites, while it runs and once it is over.
#pragma once

#include "script/random_table.h"
#include "stage/action_state.h"

namespace tova {

// The numbers are the script's; any other is linear.
enum class ActionCurve : i32 { Linear, Accelerate, Decelerate, Sine };

// From about 0 to 1.
float curve_value(ActionCurve curve, u32 elapsed_ms, u32 duration_ms);

void add_delta(ActionDelta& sum, const ActionDelta& delta);

// Adds the section's offset at `now_ms` to each of its targets. A shake replaces an earlier one.
void add_running_offsets(const ActionSection& section, RunningSection& running, u32 now_ms,
                         RandomTable& random, DeltaMap& deltas);

// Whether sections of this kind leave their sprites changed.
bool has_final_offset(ActionKind kind);
ActionDelta final_offset(const ActionSection& section, const RunningSection& running);

}  // namespace tova
