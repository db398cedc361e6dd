/*
 * Works out what a frame shows from the state of the world, then lays a running transition over
 * it. The clear colour follows the main script's status, and goes with the clock, the shake and
 * the flash into the scene built from the sprites. The transition pass works on that finished
 * scene, so it comes after. The request lives in the stage's effect slot and the state with the
 * caller, so the two are matched again at each call.
 */
#include "runtime/scene_passes.h"

#include <cmath>

#include "gfx/scene.h"
#include "runtime/world.h"

namespace tova {

// The pulse is worked out only for the statuses that show it: a sine's first call reads four pages
// of the maths library's tables, which a game that has ended at once need not fault in.
ClearColor scene_clear_color(RuntimeStatus::Kind status, double seconds) {
  // Swings between 0 and 1, once in about 3.14 seconds. At 0 seconds it gives 0.5, so the green of
  // a running game starts at 0.02 + 0.01 * 0.5 = 0.025.
  const auto pulse = [seconds] { return std::sin(2 * seconds) * 0.5 + 0.5; };
  switch (status) {
    case RuntimeStatus::NotBooted: return {0.02, 0.02, 0.025};
    case RuntimeStatus::Running: return {0.015, 0.02 + 0.01 * pulse(), 0.045};
    case RuntimeStatus::WaitFrame: return {0.02, 0.03, 0.055};
    case RuntimeStatus::WaitClick: return {0.035 + 0.015 * pulse(), 0.02, 0.05};
    case RuntimeStatus::Halted: return {0.015, 0.045, 0.02};
    case RuntimeStatus::UnsupportedCommand:
    case RuntimeStatus::UnsupportedExtcall: return {0.065, 0.04 + 0.015 * pulse(), 0.015};
    case RuntimeStatus::Faulted: break;
  }
  return {0.07, 0.01, 0.01};
}

SceneFrame update_scene(World& world, u64 frame_counter, double seconds) {
  const Runtime& runtime = world.runtime;
  return update_scene(world.sprites,
                      {.status_text = to_string(runtime.main.status),
                       .clear_color = scene_clear_color(runtime.main.status.kind, seconds),
                       .size = {world.logical_size.width, world.logical_size.height},
                       .frame_counter = frame_counter,
                       .now_ms = runtime.clock_ms,
                       .shake = runtime.stage.shake,
                       .flash = runtime.stage.flash});
}

void apply_scene_transition(World& world, std::optional<SceneTransitionState>& state,
                            const SceneFrame& previous, SceneFrame& scene, u64 frame_counter) {
  std::optional<SceneTransitionRequest>& request = world.runtime.stage.effect_slot;
  // A state that does not serve the request now in the slot goes first, so that a new request can
  // start its own in this same call.
  if (state && !(request && state->serves(*request))) state.reset();
  if (!request) return;
  if (!state && !request->finished) {
    state = step_scene_transition(*request, previous, world.resolver, frame_counter);
    // A request that gives no state to begin with is marked finished, or each later call would try
    // to start it again.
    if (!state) request->finished = true;
  }
  if (state) render_scene_transition(*state, scene, *request, world.runtime.clock_ms);
}

}  // namespace tova
