// One frame of the game, as a short list of passes: input and interface, waits and tasks, the
// stage, the script, sound, and at last the scene.
#pragma once

#include <optional>
#include <vector>

#include "engine/engine_config.h"
#include "gfx/scene_frame.h"
#include "gfx/scene_transition.h"
#include "script/status.h"

namespace tova {

struct World;

// What the last frame left, for the shell and for the next frame.
struct FrameReport {
  u64 number = 0;      // counts from 1
  u64 elapsed_ms = 0;  // on the virtual clock
  u64 script_steps = 0;
  std::vector<RuntimeEvent> events;
  SceneFrame scene;
  std::optional<SceneTransitionState> transition;
};

void engine_frame_step(World& world, const EngineConfig& config, FrameReport& frame);

}  // namespace tova
