/*
 * Holds the main script's waits as a stack in `runtime.waits.script`: the last entry may stand on
 * a task of the pool, and those beneath it are parked. `begin_wait` adds an entry on a task,
 * `suspend_wait_for_modal` swaps it for a parked one, and `check_modal_repark` removes that one
 * and hands its request back to the caller. Depth of the return stack and `pc` together tell
 * whether the script is back at a parked wait. The save functions rely on the same pair, with the
 * `pc` read from the return stack.
 */
#include "runtime/waits.h"

#include "base/arithmetic.h"
#include "base/debug_text.h"
#include "base/log.h"
#include "runtime/callbacks.h"
#include "runtime/text_passes.h"
#include "runtime/world.h"

namespace tova {
namespace {

// The time left of the text reveal lengthens only the timed waits: a payload of 500 with 300 ms
// still to reveal waits 800 ms. The sum saturates, so a huge payload stays long and does not wrap
// to a short wait. The payload is a frame count for `Frame` and a sprite handle for `SpriteFx`, so
// those take it unchanged.
std::optional<TaskHandle> create_wait_task(TaskPool& tasks, WaitRequest request, u32 reveal_ms) {
  const u32 extended_ms = saturating_add(request.payload, reveal_ms);
  switch (request.kind) {
    case WaitKind::Frame: return tasks.create_wait_frame(request.payload);
    case WaitKind::Time:
      if (reveal_ms > 0) {
        TOVA_TRACE(
            "[trace-wait] wait_time extended for text reveal base_ms={} reveal_ms={} "
            "duration_ms={}",
            request.payload, reveal_ms, extended_ms);
      }
      return tasks.create_wait_time(extended_ms);
    case WaitKind::ClickOrTime: return tasks.create_wait_click_or_time(extended_ms, false);
    case WaitKind::AutoClickOrTime: return tasks.create_wait_click_or_time(extended_ms, true);
    case WaitKind::TextReveal: return tasks.create_wait_time(request.payload);
    case WaitKind::SpriteFx: return tasks.create_wait_fx(SpriteHandle{request.payload});
    case WaitKind::Click: break;
  }
  return tasks.create_wait_click();
}

void finish_click_wait(Runtime& runtime) {
  // A click wait that ends inside a point called from a parked wait leaves the actions and the
  // tips line alone, as the outer line is still to be taken up. The caller has dropped the pending
  // wait by now, so whatever remains in the stack is parked.
  if (!runtime.waits.has_parked()) {
    runtime.stage.actions.clear_pending = true;
    finish_tips_line(runtime);
  }
  runtime.text.dirty = true;
  runtime.text.wait_icon_shown = false;
}

}  // namespace

void begin_wait(World& world, WaitRequest request) {
  Runtime& runtime = world.runtime;
  // Goes before the push, since only the last entry may be on a task.
  drop_pending_wait(world);
  const u32 reveal_ms = reveal_remaining_ms(runtime.text, runtime.clock_ms);
  if (const auto task = create_wait_task(world.tasks, request, reveal_ms)) {
    runtime.waits.script.push_back({request, ScriptWait::OnTask{*task}});
  } else {
    TOVA_WARN("qel_vm::engine", "task pool full; wait request cannot be created, VM will continue");
    // No entry was pushed, so this only sets a waiting status back to running, and a click wait
    // finishes as if it had been clicked. Without it the script would wait on a task that does not
    // exist.
    resolve_pending_wait(world);
  }
}

void drop_pending_wait(World& world) {
  Waits& waits = world.runtime.waits;
  if (const auto* wait = waits.pending()) {
    world.tasks.find_task(wait->task);
    waits.script.pop_back();
  }
}

void drop_all_waits(World& world) {
  drop_pending_wait(world);
  world.runtime.waits.script.clear();
}

void resolve_pending_wait(World& world) {
  ScriptContext& main = world.runtime.main;
  // Status and task are copied first, because the next steps remove the entry and change the
  // status, while the tests and the trace below need the old values.
  const RuntimeStatus old_status = main.status;
  const std::optional<TaskHandle> task = world.runtime.waits.pending_task();
  drop_pending_wait(world);
  // A status that is no wait, such as a halt, is left as it is.
  if (old_status.is_waiting()) main.status.kind = RuntimeStatus::Running;

  const bool was_click_wait = old_status.kind == RuntimeStatus::WaitClick;
  if (was_click_wait) finish_click_wait(world.runtime);
  if (was_click_wait || world.runtime.vm.tracer.is_on()) {
    TOVA_TRACE("[trace-wait] resolve_pending_wait handle={} old_status={} new_status={}",
               debug_text(task), old_status, main.status);
  }
}

void suspend_wait_for_modal(World& world) {
  Runtime& runtime = world.runtime;
  RuntimeStatus& status = runtime.main.status;
  if (status.kind != RuntimeStatus::WaitClick) return;

  // Read before the drop, which removes the entry that holds it. A click status with no entry on a
  // task is parked as a plain click.
  const WaitRequest request = runtime.waits.current_wait().value_or(WaitRequest::Click());
  drop_pending_wait(world);
  runtime.waits.script.push_back(
      {request, ScriptWait::Parked{runtime.main.return_stack.size(), status.pc,
                                   runtime.text.visible, runtime.text.wait_icon_shown}});
  status.kind = RuntimeStatus::Running;
  TOVA_TRACE("[trace-wait] suspend_wait_for_modal pc=0x{:08X} request={}", status.pc, request);
}

std::optional<WaitRequest> check_modal_repark(World& world) {
  Runtime& runtime = world.runtime;
  ScriptContext& main = runtime.main;
  std::vector<ScriptWait>& waits = runtime.waits.script;
  const auto* top = waits.empty() ? nullptr : std::get_if<ScriptWait::Parked>(&waits.back().state);
  // A deeper return stack means the called point is still running. Parked at depth 2, the wait is
  // passed over while the depth is 3 and looked at again once it is 2 or less.
  if (!top || main.return_stack.size() > top->return_depth) return std::nullopt;

  // A copy, as `top` points into the entry that `pop_back` destroys.
  const ScriptWait::Parked parked = *top;
  WaitRequest request = waits.back().request;
  const auto is_back = [&] {
    return main.return_stack.size() == parked.return_depth && main.pc == parked.pc;
  };
  // Callbacks still queued go before the wait: when one is dispatched the entry stays parked, and
  // this is asked again on the next return.
  if (is_back() && dispatch_button_callbacks(main, runtime.callback_ring, world.assets.points)) {
    return std::nullopt;
  }
  waits.pop_back();
  // Asked afresh, since it reads the live `main`. A script that returned past the parked depth, or
  // stands at another `pc`, has left the wait for good.
  if (!is_back()) {
    TOVA_TRACE("[trace-wait] modal repark abandoned pc=0x{:08X} return_pc=0x{:08X}", main.pc,
               parked.pc);
    return std::nullopt;
  }

  runtime.text.visible = parked.text_visible;
  runtime.text.wait_icon_shown = parked.wait_icon_shown;
  runtime.text.dirty = true;
  // The menu that ran may have switched auto mode on, or off.
  request = as_auto_mode_has_it(runtime, request);
  main.status = RuntimeStatus::waiting(request, main.pc);
  TOVA_TRACE("[trace-wait] modal repark pc=0x{:08X} request={}", main.pc, request);
  // No task is made here: the entry is gone and the status waits, so the caller has to begin the
  // wait from this request.
  return request;
}

WaitRequest as_auto_mode_has_it(const Runtime& runtime, WaitRequest request) {
  const bool on_auto = runtime.skip.text_auto_enabled;
  if (request.kind == WaitKind::Click && on_auto) {
    // An automatic wait of 0 ms becomes 1 ms. A request that is already `AutoClickOrTime` keeps
    // its own payload while auto mode is on.
    return WaitRequest::AutoClickOrTime(std::max(runtime.text.auto_wait_ms, 1U));
  }
  if (request.kind == WaitKind::AutoClickOrTime && !on_auto) return WaitRequest::Click();
  return request;
}

std::vector<SavedWait> saved_click_waits(const Runtime& runtime,
                                         std::optional<WaitRequest> starting) {
  const ScriptContext& main = runtime.main;
  const Words& returns = main.return_stack;
  std::vector<SavedWait> saved;
  for (const ScriptWait& wait : runtime.waits.script) {
    // A call made from a wait parked at depth 2 puts its return address at index 2, so that word
    // equals the parked `pc` while the script can still come back. The size is tested first, as it
    // guards the index.
    const auto* parked = std::get_if<ScriptWait::Parked>(&wait.state);
    // One that the script has left by a jump is not looked for again.
    if (!parked || parked->return_depth >= returns.size() ||
        returns[parked->return_depth] != parked->pc)
      continue;
    saved.push_back({static_cast<u32>(parked->return_depth), wait.request, parked->text_visible,
                     parked->wait_icon_shown});
  }
  // Goes last, as the innermost, with the depth of the whole stack, which is how the restore knows
  // it from the parked ones.
  if (starting && starting->waits_for_click())
    saved.push_back({static_cast<u32>(returns.size()), *starting});
  return saved;
}

std::optional<WaitRequest> restore_click_waits(Runtime& runtime, const SaveSnapshot& snapshot) {
  const Words& returns = runtime.main.return_stack;
  std::optional<WaitRequest> here;
  for (const SavedWait& wait : snapshot.script_waits) {
    // With three return addresses, depth 3 is the wait where the script resumes, and depths 0 to 2
    // are parked with the address at that index as their `pc`. A greater depth fits nothing in
    // this stack and is skipped.
    if (wait.depth == returns.size()) {
      here = wait.request;
    } else if (wait.depth < returns.size()) {
      runtime.waits.script.push_back(
          {wait.request, ScriptWait::Parked{wait.depth, returns[wait.depth], wait.text_visible,
                                            wait.wait_icon_shown}});
    }
  }
  // An older file, or the older engine's save, says only that the script resumes at a click wait.
  if (!here && snapshot.resume_with_click_wait) here = WaitRequest::Click();
  // Only this wait is fitted to auto mode now; the parked ones are when they are taken up.
  if (here) return as_auto_mode_has_it(runtime, *here);
  return std::nullopt;
}

}  // namespace tova
