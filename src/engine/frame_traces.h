// What the engine tells about a frame when asked to: the trace switches and the debug dump.
#pragma once

#include <string>
#include <vector>

#include "engine/frame_step.h"
#include "ui/input/input_state.h"

namespace tova {

// Both go to standard output.
void trace_input_event(const EngineInput& event, u64 frame_number);
void trace_input_frame(const InputState& input, u64 frame_number);

// The sprite, scene and render traces, and the debug dump, as far as they are switched on.
void trace_finished_frame(const World& world, const TraceSwitches& trace, const FrameReport& frame);

// One line for each command, in drawing order.
std::vector<std::string> describe_draw_commands(const SceneFrame& scene);

}  // namespace tova
