/*
 * Drives the banks of action lines through time. In each frame a line starts, updates or ends its
 * current section, the running offsets gather in `last_frame`, and one commit at the end writes
 * them to the sprites. Finishing a bank walks its remaining sections without waiting and bakes
 * what they leave. Pending and running offsets are shared by all banks, so finishing one bank
 * affects those of the others too.
 */
#include "stage/action_banks.h"

#include <algorithm>

#include "stage/action_commit.h"
#include "stage/action_offsets.h"
#include "stage/action_sections.h"

namespace tova {
namespace {

// A skip word of 0x20 lands a Run bank only in an HD build, but a SyncRun bank in either. A
// LoopRun bank lands at once only while effects are disabled.
bool lands_at_once(const ActionContext& context, BankMode mode) {
  constexpr i32 kSceneSkip = 0x10;
  constexpr i32 kSceneOrHistorySkip = 0x30;
  if (!context.stage.effects_enabled) return true;
  if (mode == BankMode::SyncRun) return context.skip_word != 0;
  const i32 mask = context.actions().hd_build ? kSceneOrHistorySkip : kSceneSkip;
  return mode == BankMode::Run && (context.skip_word & mask) != 0;
}

// These act again in every frame, and their line never gets past them.
bool holds_its_line(ActionKind kind, bool hd_build) {
  return kind == ActionKind::SourceRect || kind == ActionKind::RectPosition ||
         (kind == ActionKind::Sound && !hd_build);
}

void next_section(ActionLine& line) {
  line.running.reset();
  ++line.pc;
}

void run_line(const ActionContext& context, ActionLine& line, u32 bank_elapsed_ms) {
  for (; !line.is_done(); next_section(line)) {
    const ActionSection& section = line.sections[line.pc];
    if (!is_complete(section)) continue;
    if (!line.running) {
      RunningSection running = start_action_section(context, section);
      // Returning before `running` is set leaves `pc` here, so the next frame starts the section
      // afresh.
      if (holds_its_line(section.kind, context.actions().hd_build)) return;
      line.running = std::move(running);
      // Ends are counted in bank time, so late frames do not add up: with sections of 100 and 200
      // ms the second ends at 300, even if a frame at 110 started it.
      line.schedule_ms += section.duration_ms;
      return;
    }
    if (bank_elapsed_ms < line.schedule_ms) {
      add_running_offsets(section, *line.running, context.now_ms, context.random,
                          context.actions().last_frame);
      return;
    }
    end_action_section(context, section, *line.running);
  }
}

void land_bank(const ActionContext& context, ActionBank& bank) {
  for (auto& [id, line] : bank.lines) {
    for (; !line.is_done(); next_section(line)) {
      const ActionSection& section = line.sections[line.pc];
      // Waits, shakes and held sections leave nothing behind and are stepped over, which also
      // takes a held line to its end.
      if (!is_complete(section) || !has_final_offset(section.kind)) continue;
      if (!line.running) line.running = start_action_section(context, section);
      end_action_section(context, section, *line.running);
    }
  }
  bake_pending_offsets(context);
  bank = {};
}

// Counting down from 0 wraps round to the endless count: such a loop never ends by itself.
void end_cycle(const ActionContext& context, ActionBank& bank) {
  // A count of 3 becomes 2 and then 1 after the first two cycles, and the end of the third lands
  // the bank.
  if (bank.duration_or_cycles == 1) return land_bank(context, bank);
  bank.looped = bank.duration_or_cycles == ActionBank::kEndless;
  if (!bank.looped) --bank.duration_or_cycles;
  bank.start_ms = context.now_ms;
  // Every line is done when a cycle ends, so none has a running section left to reset.
  for (auto& [id, line] : bank.lines) {
    line.pc = 0;
    line.schedule_ms = 0;
  }
}

void run_bank(const ActionContext& context, ActionBank& bank) {
  bank.looped = false;
  const u32 elapsed_ms = context.now_ms - bank.start_ms;
  // In a LoopRun bank this field counts cycles, so `overdue` has no meaning there and is not used.
  const bool overdue = elapsed_ms >= bank.duration_or_cycles;
  if (bank.mode == BankMode::SyncRun && (overdue || context.skip_word != 0)) {
    return finish_action_bank(context, bank);
  }
  bool all_done = true;
  for (auto& [id, line] : bank.lines) {
    run_line(context, line, elapsed_ms);
    // A held line is never done, so a loop that contains one does not come round.
    all_done = all_done && line.is_done();
  }
  if (bank.mode == BankMode::Run && overdue) finish_action_bank(context, bank);
  if (bank.mode == BankMode::LoopRun && all_done) end_cycle(context, bank);
}

}  // namespace

bool start_action_bank(const ActionContext& context, ActionBank& bank, BankMode mode,
                       u32 argument) {
  if (bank.mode != BankMode::Idle) return false;
  bank.mode = mode;
  bank.duration_or_cycles = argument;
  bank.start_ms = context.now_ms;
  bank.looped = false;
  if (lands_at_once(context, mode)) finish_action_bank(context, bank);
  return true;
}

void finish_action_bank(const ActionContext& context, ActionBank& bank) {
  land_bank(context, bank);
  // The map is keyed by sprite and not by bank, so it can only be dropped whole; other banks add
  // their offsets again when they next run.
  context.actions().last_frame.clear();
}

void push_action_bank(const ActionContext& context) {
  ActionState& actions = context.actions();
  if (actions.active_bank >= actions.bank_count()) return;
  ActionBank& active = actions.banks[actions.active_bank];
  if (active.mode == BankMode::Idle) return;
  if (actions.backup) {
    // Only one bank can be set aside, so an earlier one is brought back and finished first. Its
    // reference is taken before the pop, which empties `backup`.
    ActionBank& displaced = actions.banks[actions.backup->index];
    pop_action_bank(context);
    finish_action_bank(context, displaced);
  }
  actions.backup = BankBackup{actions.active_bank, std::exchange(active, {})};
}

void pop_action_bank(const ActionContext& context) {
  ActionState& actions = context.actions();
  auto backup = std::exchange(actions.backup, std::nullopt);
  if (!backup) return;
  ActionBank& bank = actions.banks[backup->index];
  finish_action_bank(context, bank);
  // `start_ms` comes back unchanged, so the time spent aside counts: a Run bank of 500 ms that was
  // set aside for 1000 ms is overdue at once.
  bank = std::move(backup->bank);
}

void finish_actions(const ActionContext& context) {
  ActionState& actions = context.actions();
  if (!std::exchange(actions.clear_pending, false)) return;
  for (u32 index = 0; index < actions.bank_count(); ++index) {
    if (!std::exchange(actions.clear_marks[index], false)) continue;
    ActionBank& bank = actions.banks[index];
    if (bank.mode != BankMode::Idle) land_bank(context, bank);
    // Outside the test, so that a marked bank that was never started loses its lines too.
    bank = {};
  }
  actions.last_frame.clear();
  action_commit_step(context);
}

void run_actions(const ActionContext& context) {
  // Marked banks are cleared first, so that they do not run once more in this frame.
  finish_actions(context);
  context.actions().last_frame.clear();
  for (ActionBank& bank : context.actions().banks) {
    if (bank.mode != BankMode::Idle) run_bank(context, bank);
  }
  action_commit_step(context);
}

}  // namespace tova
