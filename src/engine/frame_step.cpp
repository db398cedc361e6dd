#include "engine/frame_step.h"

#include "base/log.h"
#include "calls/dispatcher.h"
#include "engine/frame_traces.h"
#include "gfx/sprite_fx.h"
#include "gfx/sprite_motions.h"
#include "gfx/sprite_transitions.h"
#include "runtime/history_passes.h"
#include "runtime/interface_passes.h"
#include "runtime/movie_passes.h"
#include "runtime/run_slice.h"
#include "runtime/savepoints.h"
#include "runtime/scene_passes.h"
#include "runtime/sound_passes.h"
#include "runtime/stage_passes.h"
#include "runtime/text_passes.h"
#include "runtime/world.h"
#include "ui/buttons/button_geometry.h"

namespace tova {
namespace {

// What the interface did with this frame's input.
struct InputUse {
  bool ends_click_wait = false;
  bool taken = false;  // neither the reveal nor a wait may see the click
};

void begin_frame(World& world, const FrameReport& frame) {
  world.work.renew();
  world.sprites.target_size = {world.logical_size.width, world.logical_size.height};
  world.runtime.clock_ms = world.tasks.now_ms = static_cast<u32>(frame.elapsed_ms);
  begin_frame_input(world);
  begin_audio_frame(world);
}

void update_text_and_history(World& world) {
  sync_text_window(world);
  rasterize_history_text(world);
  update_history_icons(world);
  world.audio.drain_audio_stop_queue(world.runtime.history.icons.pending_sound_releases);
  write_history_checkpoint(world);
}

InputUse update_interface(World& world, const EngineConfig& config, const FrameReport& frame) {
  update_button_sounds(world);
  const ButtonPassResult buttons = update_buttons(world);
  if (buttons.base_bar_toggled) sync_text_window_buttons(world);
  if (config.trace.buttons) {
    trace_buttons_frame(world.runtime.buttons, world.sprites, world.assets, frame.number,
                        world.input.cursor());
  }
  // Folding the bar in or out must not cost the player a line.
  const bool acted = buttons.consumed || buttons.release_shortcut || buttons.click_delivered;
  return {acted, acted || buttons.click_held || buttons.base_bar_toggled};
}

bool waits_for_click(const World& world) {
  return world.runtime.main.status.kind == RuntimeStatus::WaitClick;
}

void update_pending_wait(World& world, InputUse input) {
  Runtime& runtime = world.runtime;
  const std::optional<TaskHandle> task = runtime.waits.pending_task();
  if (task && !world.tasks.is_live(*task)) resolve_pending_wait(world);

  // Parking forgets the wait's task, so a wait that has ended, or is about to, must not be parked:
  // its click would be lost. The callbacks then run as soon as the script does.
  const bool ending = task && world.tasks.is_finished(*task);
  const bool advancing = !input.taken && world.input.advances();
  if (waits_for_click(world) && !ending && !advancing) {
    if (!runtime.waits.has_parked()) check_thread_point(world);
    if (!runtime.callback_ring.empty()) {
      suspend_wait_for_modal(world);
    } else if (input.ends_click_wait) {
      resolve_pending_wait(world);
    }
  }
  // A press that completes the reveal is spent on it: the line then waits for the next one.
  if (!input.taken && reveal_completed_by_click(world)) consume_advance(world.input);
  complete_reveal_by_skip(world);
  finish_actions(world);
}

void run_tasks(World& world, InputUse input) {
  const TaskSignals signals{
      .click = !input.taken && world.input.clicked(),
      .wheel = !input.taken && world.input.wheel_down(),
      .skip_active = skips_line_by_mode(world),
      .voice_active = any_audio_pending(world),
  };
  world.tasks.run_task_callbacks(world.sprites, signals);
}

void advance_stage(World& world, u32 step_ms) {
  advance_sprite_motions(world.sprites, step_ms);
  advance_sprite_transitions(world.sprites, world.runtime.clock_ms,
                             anything_skips(world.skip_word()));
  update_timed_sprites(world);
  action_position_commit(world);
  run_actions(world);
  drain_action_queue(world);
}

void run_script(World& world, const EngineConfig& config, FrameReport& frame) {
  Dispatcher dispatcher(world);
  auto slice = run_slice(world, dispatcher, config.script_budget_per_frame);
  if (!slice) {
    TOVA_ERROR("qel_vm::engine", "runtime error: {}", vm_fault_to_string(slice.error()));
    slice = SliceResult{};
  }
  if (slice->wait) begin_wait(world, *slice->wait);
  frame.script_steps = slice->steps;
  frame.events = std::move(slice->events);
}

void build_scene(World& world, FrameReport& frame) {
  // The script may have made the window's buttons, or hidden the window, since they were synced.
  sync_text_window_buttons(world);
  expire_screen_effects(world);
  advance_sprite_animations(world.sprites, world.runtime.clock_ms);
  const double seconds = static_cast<double>(frame.elapsed_ms) / 1000;
  SceneFrame scene = update_scene(world, frame.number, seconds);
  const SceneFrame& previous = frame.number == 1 ? scene : frame.scene;
  apply_scene_transition(world, frame.transition, previous, scene, frame.number);
  frame.scene = std::move(scene);
}

}  // namespace

void engine_frame_step(World& world, const EngineConfig& config, FrameReport& frame) {
  const u32 step_ms = config.frame_step_ms();
  frame.number += 1;
  frame.elapsed_ms += step_ms;

  begin_frame(world, frame);
  if (config.trace.input) trace_input_frame(world.input, frame.number);
  update_movies(world, step_ms);
  update_text_and_history(world);
  const InputUse input = update_interface(world, config, frame);
  update_pending_wait(world, input);
  run_tasks(world, input);
  advance_stage(world, step_ms);
  run_script(world, config, frame);
  finish_audio_frame(world, step_ms);
  build_scene(world, frame);
  if (config.trace.text) trace_text_baseline_state(world, frame.number, frame.scene);
  trace_finished_frame(world, config.trace, frame);
}

}  // namespace tova
