// The calls that fill, start, wait for and clear action banks.
#include <algorithm>

#include "calls/call_tables.h"
#include "runtime/stage_passes.h"
#include "stage/action_banks.h"
#include "stage/action_commit.h"

namespace tova {
namespace {

// Fills banks of actions with timed sections, and starts, waits for, clears and backs up those
// banks. A section is added to a numbered line of the active bank, while the run and clear calls
// take one bank by its id or all of them. Ids are resolved in one place, where -1 stands for the
// active bank and an id out of range gives no bank. Each handler reaches the state through the
// same helper, which first refreshes the flag taken from the assets. Running, clearing and
// exchanging a backup end with a commit step, so their effect does not wait for a later one.
constexpr i32 kActiveBank = -1;

// A loaded save brings its own value of the flag; each call sets it again from the game.
ActionState& action_state(CallContext& call) {
  ActionState& actions = call.runtime.stage.actions;
  actions.hd_build = call.world.assets.script_calls_time;
  return actions;
}

std::optional<u32> bank_index(const ActionState& actions, std::optional<i32> id) {
  if (!id) return std::nullopt;
  // A negative id other than -1 turns into a huge number and fails the range test: -2 becomes
  // 4294967294. The active bank goes through the same test, so an index that no longer fits gives
  // no bank.
  const u32 index = *id == kActiveBank ? actions.active_bank : static_cast<u32>(*id);
  return index < actions.bank_count() ? std::optional(index) : std::nullopt;
}

// The banks that a call means: all that there are, or the one that it names.
enum class Banks : u8 { One, All };

// A bank's id comes first, when there is one: without it a call means no bank.
std::span<ActionBank> banks_of(CallContext& call, Banks which, std::optional<i32> id) {
  ActionState& actions = action_state(call);
  // The span points into the state and covers only the banks in use, so it must not outlive a
  // change to their storage.
  const std::span<ActionBank> all(actions.banks.data(), actions.bank_count());
  if (which == Banks::All) return all;
  const auto index = bank_index(actions, id);
  // Having no bank is an empty span, not an error, so the loops of the callers simply do nothing.
  return index ? all.subspan(*index, 1) : all.first(0);
}

std::span<ActionBank> pop_banks(CallContext& call, Banks which) {
  // The stack is touched only when one bank is meant; the calls for all banks have no id to pop.
  return banks_of(call, which, which == Banks::One ? call.pop_one() : std::nullopt);
}

// A line id or a line that is refused leaves the other arguments on the stack.
ExtcallOutcome append_section(CallContext& call, ActionKind kind) {
  ActionState& actions = action_state(call);
  const auto line_id = call.pop_one();
  if (!line_id) return Block{};
  const auto bank = bank_index(actions, kActiveBank);
  // The cast makes a negative line id fail this test too, and the indexing below relies on it.
  if (!bank || static_cast<u32>(*line_id) >= actions.line_limit()) return Value{1};
  ActionLine& line = actions.banks[*bank].lines[static_cast<u32>(*line_id)];
  // The same limit bounds the number of lines in a bank and the number of sections in a line.
  if (line.sections.size() >= actions.line_limit()) return Value{1};

  // The extra place is for the duration, which follows the section's own values.
  std::vector<i32> args(action_argument_count(kind) + 1);
  if (call.pop_args(args) < args.size()) return Block{};
  // A duration of 0 is raised to 1, so that no section has a length of nothing. It has to be read
  // before it is taken off, as the section keeps only its own values.
  const u32 duration_ms = std::max(static_cast<u32>(args.back()), 1U);
  args.pop_back();
  // The first value of this kind is no distance and stays as given; only those after it are
  // converted to native size.
  if (kind == ActionKind::PositionSine && actions.hd_build) {
    for (i32& distance : std::span(args).subspan(1)) distance = script_to_native(distance);
  }
  line.sections.push_back({kind, std::move(args), duration_ms});
  return Value{1};
}

template <ActionKind Kind>
ExtcallOutcome append(CallContext& call) {
  return append_section(call, Kind);
}

// The line's id, then its section's values and its duration.
template <ActionKind Kind>
inline constexpr Body appends =
    takes_itself<2 + action_argument_count(Kind), append<Kind>, WhenShort::Blocks>;

template <BankMode Mode, Banks Which>
ExtcallOutcome run(CallContext& call, Args<Which == Banks::One ? 2 : 1> args) {
  const std::span<ActionBank> banks =
      banks_of(call, Which, Which == Banks::One ? std::optional(args[0]) : std::nullopt);
  // The last argument is the run's own value in both forms: the second of two with a bank id, the
  // only one without.
  const i32 argument = args.back();
  const ActionContext context = action_context(call.world);
  bool running = false;
  for (ActionBank& bank : banks) {
    if (start_action_bank(context, bank, Mode, static_cast<u32>(argument))) {
      // A bank can be started and still be idle afterwards, for instance with nothing to run, so
      // only a bank that has left Idle gives a reason to wait.
      running = running || bank.mode != BankMode::Idle;
    }
  }
  context.actions().last_run_argument = saturate<u32>(argument);
  // The step comes after the loop, so that all the banks are started before any of them is
  // committed.
  action_commit_step(context);
  if (Mode != BankMode::SyncRun || !running) return Value{1};
  // Only a synchronous run that set a bank going waits, for the given time and at least 1: an
  // argument of 500 waits 500, one of 0 waits 1.
  return Wait{1, WaitRequest::Time(static_cast<u32>(std::max(argument, 1)))};
}

template <Banks Which>
ExtcallOutcome clear(CallContext& call) {
  const ActionContext context = action_context(call.world);
  for (ActionBank& bank : pop_banks(call, Which)) finish_action_bank(context, bank);
  action_commit_step(context);
  return Value{1};
}

template <void (*Exchange)(const ActionContext&)>
ExtcallOutcome exchange_backup(CallContext& call) {
  // Called only for its effect: the flag must be fresh before the banks are exchanged and
  // committed.
  action_state(call);
  const ActionContext context = action_context(call.world);
  Exchange(context);
  action_commit_step(context);
  return Value{1};
}

// Each run of `action_sync_wait`: it waits for bank `last` and for all before it, a frame at a
// time.
ExtcallOutcome wait_for_banks(CallContext& call, i32 last) {
  const std::span<const ActionBank> banks = std::span(action_state(call).banks);
  // With a last bank of 2, the first three banks are tested. The minimum keeps the count inside
  // the array.
  const auto waited = banks.first(std::min(static_cast<size_t>(last) + 1, banks.size()));
  // A looping bank is left out, since waiting for it might never end.
  const bool busy = std::ranges::any_of(
      waited, [](const ActionBank& bank) { return bank.mode != BankMode::Idle && !bank.looped; });
  // Even when there is nothing to wait for, one frame passes; without RunAgain it is the last.
  if (!busy || anything_skips(call.world.skip_word())) return Wait{1, WaitRequest::Frame(1)};
  return Wait{1, WaitRequest::Frame(1), RunAgain{last}};
}

ExtcallOutcome action_sync_wait(CallContext& call) {
  const auto last = bank_index(action_state(call), call.pop_one());
  if (!last) return Value{1};
  // The resolved index is carried through the wait, so a later change of the active bank does not
  // change which banks are waited for.
  return wait_for_banks(call, static_cast<i32>(*last));
}

// Without an id, these two leave the banks as they are.
ExtcallOutcome set_active_action(CallContext& call) {
  ActionState& actions = action_state(call);
  const auto id = call.pop_one();
  const u32 previous = actions.active_bank;
  actions.active_bank = bank_index(actions, id).value_or(previous);
  // The answer is the bank that was active before, which lets a script put it back later.
  return Value{previous};
}

ExtcallOutcome get_active_action(CallContext& call) {
  return Value{action_state(call).active_bank};
}

ExtcallOutcome set_action_clear(CallContext& call) {
  ActionState& actions = action_state(call);
  // This only sets a mark for the bank; nothing is cleared here.
  if (const auto index = bank_index(actions, call.pop_one())) actions.clear_marks[*index] = true;
  return Value{1};
}

// The count popped must agree with the size of the Args that run takes for the same choice of
// banks.
template <BankMode Mode, Banks Which>
inline constexpr Body runs = pops<Which == Banks::One ? 2 : 1, run<Mode, Which>>;

constexpr Call kRows[] = {
    {0, "action_run", runs<BankMode::Run, Banks::One>},
    {1, "action_sync_run", runs<BankMode::SyncRun, Banks::One>},
    {2, "action_loop_run", runs<BankMode::LoopRun, Banks::One>},
    {3, "action_clear", takes_itself<1, clear<Banks::One>>},
    {kSyncWaitCall.index, "action_sync_wait",
     repeats<takes_itself<1, action_sync_wait>, wait_for_banks>},
    {5, "action_position", appends<ActionKind::Position>},
    {6, "action_move_to", appends<ActionKind::MoveTo>},
    {7, "action_shake", appends<ActionKind::Shake>},
    {8, "action_alpha_delta", appends<ActionKind::AlphaDelta>},
    {9, "action_line_wait", appends<ActionKind::LineWait>},
    {10, "action_rotate", appends<ActionKind::Rotate>},
    {11, "action_scale", appends<ActionKind::Scale>},
    {12, "action_push", exchange_backup<push_action_bank>},
    {13, "action_pop", exchange_backup<pop_action_bank>},
    {14, "action_position_decelerate", appends<ActionKind::PositionDecelerate>},
    {15, "action_position_accelerate", appends<ActionKind::PositionAccelerate>},
    {16, "action_sound", appends<ActionKind::Sound>},
    {17, "action_shake_periodic", appends<ActionKind::ShakePeriodic>},
    {18, "action_rect_position", appends<ActionKind::RectPosition>},
    {19, "action_rect", appends<ActionKind::SourceRect>},
    {20, "action_scale_curve", appends<ActionKind::ScaleCurve>},
    {21, "action_rotate_curve", appends<ActionKind::RotateCurve>},
    {23, "set_active_action", takes_itself<1, set_active_action>},
    {24, "get_active_action", get_active_action},
    {25, "action_run_all", runs<BankMode::Run, Banks::All>},
    {26, "action_sync_run_all", runs<BankMode::SyncRun, Banks::All>},
    {27, "action_loop_run_all", runs<BankMode::LoopRun, Banks::All>},
    {28, "action_clear_all", clear<Banks::All>},
    {29, "action_position_sine", appends<ActionKind::PositionSine>},
    {30, "set_action_clear", takes_itself<1, set_action_clear>},
};

}  // namespace

const CallTable kActionCalls = table_of<call_group::kAction, kRows>;

}  // namespace tova
