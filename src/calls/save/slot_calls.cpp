// Saving to slots and loading from them, and the upkeep of their files.
#include "base/debug_text.h"
#include "base/log.h"
#include "calls/call_tables.h"
#include "runtime/savepoints.h"
#include "runtime/snapshot_capture.h"
#include "runtime/waits.h"
#include "save/memory_saves.h"
#include "save/native_import.h"
#include "save/slot_file.h"

namespace tova {
namespace {

ExtcallOutcome save(CallContext& call, Args<2> args) {
  SaveState& state = call.runtime.save;
  const auto [slot, keep_as_new] = args;
  state.last_save_result = true;
  const SaveSnapshot* snapshot = state.snapshot_for_save();
  if (!snapshot) {
    TOVA_TRACE("[trace-save] save slot={} skipped, no savepoint", slot);
  } else if (!is_save_slot(slot)) {
    TOVA_TRACE("[trace-save] save rejected slot={}", slot);
  } else {
    if (keep_as_new != 0) state.new_save_slot = slot;
    // A save whose file cannot be written can still be loaded for as long as the program runs.
    write_or_hold_save(call.world, slot, *snapshot, call.vm.text_call_pc);
  }
  return Value{1};
}

// A save in memory is always newer than the slot's file. Gives the reason when there is none, or
// nothing when the slot has no file to give one.
SharedSnapshot load_slot_snapshot(CallContext& call, i32 slot, std::optional<Error>& reason) {
  SharedSnapshot snapshot = value_in(call.runtime.save.memory_slots, slot).value_or(nullptr);
  SlotFiles slots = slot_files(call.world);
  if (!snapshot) {
    auto read = slots.open(slot);
    if (read && resumes_in_script(call.world, *read)) {
      snapshot = share(std::move(*read));
    } else if (read) {
      reason =
          Error(fmt::format("it resumes at 0x{:08X}, past the end of Script.src", read->resume_pc));
    } else {
      reason = read.error();
    }
  }
  if (snapshot) {
    TOVA_TRACE("[trace-save] load slot={} pc=0x{:08X} sprites={}", slot, snapshot->resume_pc,
               snapshot->sprites.size());
  } else if (auto imported = load_slot_native(slots, slot, capture_save_snapshot(call.world),
                                              call.world.resolver, call.strings())) {
    snapshot = share(std::move(*imported));
    TOVA_TRACE("[trace-save] load slot={} imported original save, resume pc=0x{:08X}", slot,
               snapshot->resume_pc);
  }
  return snapshot;
}

ExtcallOutcome apply_loaded_snapshot(CallContext& call, const SharedSnapshot& snapshot) {
  World& world = call.world;
  SaveState& state = world.runtime.save;
  const std::optional<WaitRequest> wait = restore_snapshot(world, *snapshot);
  state.armed_savepoint = snapshot;
  state.pending_snapshot.reset();
  // Saving again at once must not show the scene that was left.
  if (!snapshot->thumbnail.empty()) state.thumbnail = Thumbnail::of(snapshot->thumbnail.image());
  // The place that the load has set is the main script's, and so is the wait, whichever script
  // loaded: the thread goes on.
  ScriptContext& main = world.runtime.main;
  const bool by_main = &call.script == &main;
  if (!wait) {
    // From here the script is looked at after each instruction for the waits parked beneath it.
    if (by_main && world.runtime.waits.has_parked()) return Yield{1};
    return Value{1};
  }
  if (by_main) return Wait{1, *wait};
  main.status = RuntimeStatus::waiting(*wait, main.pc);
  begin_wait(world, *wait);
  return Value{1};
}

ExtcallOutcome load(CallContext& call, Args<1> args) {
  const auto [slot] = args;
  std::optional<Error> reason;
  const SharedSnapshot snapshot = load_slot_snapshot(call, slot, reason);
  call.runtime.save.last_save_result = snapshot != nullptr;
  if (snapshot) return apply_loaded_snapshot(call, snapshot);

  // The file was read once, and its failure kept for the reason.
  const auto file = slot_files(call.world).find(slot);
  const bool has_file = file.has_value();
  if (has_file) {
    TOVA_WARN(log::kRuntime,
              "[trace-save] load slot={} file present but has no resumable snapshot: {}: {}", slot,
              path_to_utf8(*file), reason ? reason->with_causes() : "it holds no save");
  }
  TOVA_TRACE("[trace-save] load slot={} file={} snapshot=false", slot, has_file);
  return Value{0};
}

// Slot -1 asks whether there is any numbered save.
ExtcallOutcome is_save(CallContext& call, Args<1> args) {
  SaveState& state = call.runtime.save;
  SlotFiles slots = slot_files(call.world);
  const auto is_taken = [&](i32 slot) {
    return state.memory_slots.contains(slot) || slots.exists(slot);
  };
  const auto [slot] = args;
  bool found = slot != -1 && is_taken(slot);
  for (i32 other = 0; slot == -1 && other < kSlotCount && !found; ++other) found = is_taken(other);
  state.last_save_result = found;
  TOVA_TRACE("[trace-save] is_save slot={} -> {:d}", slot, found);
  return Value{found};
}

ExtcallOutcome is_prev_data(CallContext& call) { return Value{call.runtime.save.last_save_result}; }

ExtcallOutcome get_new_savefile(CallContext& call) {
  TOVA_TRACE("[trace-save] get_new_savefile slot={}", call.runtime.save.new_save_slot);
  return Value{call.runtime.save.new_save_slot};
}

// Only traced, telling a point that is not there from a 0.
ExtcallOutcome set_load_after_process(CallContext& call) {
  const auto point = call.pop_one();
  TOVA_TRACE("[trace-save] set_load_after_process point={}", debug_text(point));
  return Value{1};
}

ExtcallOutcome savesystemdata(CallContext& call) { return Value{write_system_data(call.world)}; }

// A save held in memory goes with the file: deleted, it must not come back at the exit.
ExtcallOutcome delete_file(CallContext& call, Args<1> args) {
  SaveState& state = call.runtime.save;
  const auto [slot] = args;
  SlotFiles slots = slot_files(call.world);
  const auto path = slots.find(slot);
  const bool deleted = slots.remove(slot);
  if (slot == state.new_save_slot) state.new_save_slot = -1;
  TOVA_TRACE("[trace-save] delete_file slot={} path={} deleted={}", slot,
             path_to_utf8(path.value_or(save_slot_path(call.world.resolver.game_root(), slot))),
             deleted);
  return Value{deleted};
}

ExtcallOutcome copy_file(CallContext& call, Args<2> args) {
  SaveState& state = call.runtime.save;
  const auto [dest_slot, src_slot] = args;
  bool copied = false;
  if (!is_save_slot(dest_slot)) {
    TOVA_TRACE("[trace-save] copy_file rejected dest={}", dest_slot);
    return Value{0};
  }
  // A save that is held in memory is newer than the file of its slot, and has no file of its own.
  SlotFiles slots = slot_files(call.world);
  if (const auto held = value_in(state.memory_slots, src_slot)) {
    state.memory_slots[dest_slot] = *held;
    state.held_message_pcs[dest_slot] = value_in(state.held_message_pcs, src_slot).value_or(0);
    if (const auto made = value_in(state.held_save_times, src_slot))
      state.held_save_times[dest_slot] = *made;
    copied = true;
  } else if (slots.find(src_slot)) {
    const auto written = slots.copy(src_slot, dest_slot);
    if (!written) {
      TOVA_WARN(log::kRuntime, "[trace-save] copy_file dest={} src={} failed: {}", dest_slot,
                src_slot, written.error());
    }
    copied = written.has_value();
    if (copied && dest_slot != src_slot) state.memory_slots.erase(dest_slot);
  }
  if (copied && dest_slot != src_slot) {
    if (const auto lock = value_in(state.slot_locks, src_slot)) state.slot_locks[dest_slot] = *lock;
  }
  TOVA_TRACE("[trace-save] copy_file dest={} src={} copied={}", dest_slot, src_slot, copied);
  return Value{copied};
}

ExtcallOutcome save_lock(CallContext& call, Args<2> args) {
  const auto [slot, value] = args;
  if (!is_lockable_slot(slot)) {
    TOVA_TRACE("[trace-save] save_lock rejected slot={}", slot);
    return Value{1};
  }
  call.runtime.save.slot_locks[slot] = static_cast<u32>(value);
  SlotFiles slots = slot_files(call.world);
  if (!slots.find(slot)) {
    TOVA_TRACE("[trace-save] save_lock slot={} missing", slot);
    return Value{1};
  }
  if (const auto written = slots.write_lock(slot, static_cast<u32>(value)); !written) {
    TOVA_WARN(log::kRuntime, "[trace-save] save_lock slot={} write failed: {}", slot,
              written.error());
  }
  TOVA_TRACE("[trace-save] save_lock slot={} value={}", slot, value);
  return Value{1};
}

ExtcallOutcome is_save_lock(CallContext& call, Args<1> args) {
  const auto [slot] = args;
  const u32 lock = slot_files(call.world)
                       .read_lock(slot)
                       .value_or(value_in(call.runtime.save.slot_locks, slot).value_or(0));
  TOVA_TRACE("[trace-save] is_save_lock slot={} value={}", slot, static_cast<i32>(lock));
  return Value{lock};
}

using enum Dialect;
using enum Reach;

constexpr Call kRows[] = {
    {0, "save", pops_or<save, 0, 0>, Both, ByName},
    {1, "load", pops_or<load, 0>, Both, ByName},
    {3, "save_data", answer<1, 1>, Both, ByName},
    {8, "getsaveday", answer<0, 1>},
    {9, "is_save", pops_or<is_save, 0>, Both, ByName},
    {10, "getsaveusermemory", answer<0, 1>},
    {17, "get_new_savefile", get_new_savefile, Both, ByName},
    {21, "setsavetext", answer<1, 1>},
    {24, "set_load_after_process", takes_itself<1, set_load_after_process>, Both, ByName},
    {25, "savesystemdata", savesystemdata, Both, ByName},
    {28, "delete_file", pops_or<delete_file, 0>},
    {29, "save_tmp_dat", answer<1, 1>},
    {30, "copy_file", pops<2, copy_file>},
    {32, "save_lock_not_open_savefileno", pops<2, save_lock>, Both, ByName},
    {33, "is_save_lock", pops_or<is_save_lock, 0>, Both, ByName},
    {34, "is_prev_data", is_prev_data, Both, ByName},
};

}  // namespace

const CallTable kSaveSlotCalls = table_of<call_group::kSave, kRows>;

}  // namespace tova
