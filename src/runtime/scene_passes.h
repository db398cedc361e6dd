// The last passes of a frame: from the world to the picture that the presenters draw.
#pragma once

#include <optional>

#include "gfx/scene_frame.h"
#include "gfx/scene_transition.h"
#include "script/status.h"

namespace tova {

struct World;

// What shows where no sprite does. It tells the VM's status, and pulses with the virtual time.
ClearColor scene_clear_color(RuntimeStatus::Kind status, double seconds);

SceneFrame update_scene(World& world, u64 frame_counter, double seconds);

// Lays the transition that the script asked for over `scene`, starting it from `previous` when it
// is new. `state` is dropped when the effect slot is idle.
void apply_scene_transition(World& world, std::optional<SceneTransitionState>& state,
                            const SceneFrame& previous, SceneFrame& scene, u64 frame_counter);

}  // namespace tova
