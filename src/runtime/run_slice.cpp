/*
 * Gives the script its share of a frame. An injected jump moves the main script first, then the
 * queued callbacks are entered on top of it, the thread takes its turn, and the main script runs
 * last; a parked wait, a fault or a thread that stopped the main script ends the slice before
 * that. Input that comes while the script polls is gathered in `missed_input`, shown to the next
 * slice that runs and forgotten after it.
 */
#include "runtime/run_slice.h"

#include "assets/script_image.h"
#include "base/log.h"
#include "runtime/callbacks.h"
#include "runtime/interface_passes.h"
#include "runtime/savepoints.h"
#include "runtime/sound_passes.h"
#include "runtime/thread_slice.h"
#include "runtime/world.h"

namespace tova {
namespace {

void take_injected_jump(World& world) {
  // The point is taken out before it is resolved, so a bad one is warned of once and not in every
  // slice.
  const auto point = std::exchange(world.runtime.system.injected_jump_point, std::nullopt);
  if (!point) return;
  const auto target = resolve_point(world.assets.points, *point);
  if (!target) {
    TOVA_WARN(log::kRuntime, "[trace-system] jump point[{}] resolve failed: {}, skipped", *point,
              target.error());
  } else if (!*target) {
    TOVA_WARN(log::kRuntime, "[trace-system] jump point[{}] resolved to no-op target, skipped",
              *point);
  } else {
    // The pc is replaced outright, with no return to the old place, unlike the nested calls of the
    // callbacks.
    world.runtime.main.pc = **target;
    TOVA_TRACE("[trace-system] injected jump point[{}] -> 0x{:08X}", *point, **target);
  }
}

tl::unexpected<VmFault> stop_with_fault(ScriptContext& main, VmFault fault) {
  // The text must be made before the fault is moved into the result.
  main.status = {.kind = RuntimeStatus::Faulted, .pc = main.pc, .text = vm_fault_to_string(fault)};
  return tl::unexpected(std::move(fault));
}

Result<SliceResult, VmFault> run_main_script(World& world, ScriptHost& host, u64 budget) {
  Vm& vm = world.runtime.vm;
  ScriptContext& main = world.runtime.main;
  MoviePlayback& movies = world.runtime.movies;
  SliceResult slice;
  // However much the thread spent, the main script takes at least one step a frame.
  const auto has_work_left = [&] { return slice.steps == 0 || !world.work.is_spent(); };
  while (slice.steps < budget && !slice.wait && !movies.holds_script() && has_work_left()) {
    // While a wait is parked, any instruction may be the one that comes back to it.
    const bool parked = world.runtime.waits.has_parked();
    // With a budget of 500 and 120 steps taken, one call may run the other 380, or a single step
    // while a wait is parked.
    const StepResult step =
        run_instructions(vm, main, world.assets, host, parked ? 1 : budget - slice.steps);
    slice.steps += step.steps;
    sync_movie_soundtracks(movies.store, world.audio);

    if (step.kind == StepResult::Fault) return stop_with_fault(main, *step.fault);
    if (step.kind == StepResult::Stop) break;
    if (step.kind == StepResult::Wait) {
      // Any wait clears the flag, but only a click wait that follows a text call takes a snapshot,
      // so a frame wait between the two means none is taken.
      const bool after_line = std::exchange(vm.text_call_seen, false);
      if (after_line && step.request.kind == WaitKind::Click)
        take_pending_snapshot(world, step.request);
      slice.wait = step.request;
    } else if (parked) {
      slice.wait = check_modal_repark(world);
    }
  }
  slice.events = std::exchange(vm.event_log, {});
  return slice;
}

Result<SliceResult, VmFault> run_scripts(World& world, ScriptHost& host, u64 budget) {
  Vm& vm = world.runtime.vm;
  take_injected_jump(world);
  dispatch_button_callbacks(world.runtime.main, world.runtime.callback_ring, world.assets.points);
  // When no callback could be entered, the script is still at the wait that was parked for them.
  if (const auto wait = check_modal_repark(world)) return SliceResult{.wait = wait};

  // Cleared before the thread runs, so that the log handed out holds nothing from an earlier
  // slice.
  vm.event_log.clear();
  if (const auto header = parse_script_header(world.assets.script); !header) {
    return stop_with_fault(world.runtime.main,
                           {.kind = VmFault::ScriptParse, .text = header.error().message});
  }
  if (TOVA_TRY(run_thread_slice(world, host, budget)) == ThreadTurn::FaultedAgain)
    return SliceResult{};
  // The thread may have loaded a save that resumes the main script at a click wait.
  if (world.runtime.main.status.kind != RuntimeStatus::Running) {
    return SliceResult{.events = std::exchange(vm.event_log, {})};
  }
  return run_main_script(world, host, budget);
}

}  // namespace

Result<SliceResult, VmFault> run_slice(World& world, ScriptHost& host, u64 budget) {
  Runtime& runtime = world.runtime;
  ScriptContext& main = runtime.main;
  if (runtime.movies.holds_script()) return SliceResult{};
  begin_slice_input(world);
  update_script_sounds(world);

  if (main.status.kind == RuntimeStatus::NotBooted) main.status = {RuntimeStatus::Running, main.pc};
  if (main.status.kind != RuntimeStatus::Running) {
    // A wait of one frame marks a script that polls; in other waits the input is not kept.
    const bool polling = runtime.waits.current_wait() == WaitRequest::Frame(1);
    if (polling) runtime.waits.missed_input.keep(world.input);
    return SliceResult{};
  }
  // A budget of 0 is raised to 1, as the main loop would otherwise not be entered at all.
  auto slice = run_scripts(world, host, std::max<u64>(budget, 1));
  // Emptied only after the run, since `masked_view` adds it to the input that the script's calls
  // see.
  runtime.waits.missed_input = {};
  return slice;
}

void arrive_from_history_skip(World& world, ScriptContext& context) {
  Runtime& runtime = world.runtime;
  runtime.skip.skip_key_word = 0;
  runtime.skip.text_skip_enabled = false;
  runtime.skip.scene_skip = false;
  // Armed before the nested call below, so that the savepoint holds the place skipped to and not
  // the inside of that call.
  arm_savepoint(world);
  runtime.buttons.input_lock.arm(runtime.clock_ms, InputLock::kAfterClickMs);

  const auto target =
      resolve_point(world.assets.points, runtime.history.icons.secondary_update_point);
  if (target && *target) context.enter_nested_call(**target);
}

}  // namespace tova
