// The choice menu's calls. `select_commit` runs again every frame until the player has chosen.
#include "assets/script_image.h"
#include "base/log.h"
#include "calls/call_tables.h"
#include "runtime/interface_passes.h"
#include "runtime/savepoints.h"
#include "ui/select/select_options.h"
#include "ui/select/select_poll.h"

namespace tova {
namespace {

// Runs a choice menu from a script: colours and callback points are stored, options are declared
// one by one, and a commit then polls the player until a choice moves the script elsewhere. All
// calls share runtime.selection. The expected order is select_init, select, select_set for each
// option, then select_commit, because select_set needs an active menu and takes the background
// stored by select_init. The commit call rewinds itself, so the script stays on it until
// follow_choice overwrites pc or the menu is closed.
ExtcallOutcome select_init(CallContext& call, Args<4> args) {
  const auto [background, normal_color, hover_color, color3] = args;
  // Script colours get a full top byte: 0x00FF8040 is stored as 0xFFFF8040, whatever the script
  // put in that byte.
  const auto opaque = [](i32 color) { return static_cast<u32>(color) | 0xFF000000; };
  SelectState& state = call.runtime.selection;
  state.background = static_cast<u32>(background);
  state.normal_color = opaque(normal_color);
  state.hover_color = opaque(hover_color);
  state.color3 = opaque(color3);
  return Value{1};
}

ExtcallOutcome select_begin(CallContext& call, Args<1> args) {
  const auto [text_visible] = args;
  // The reset comes first, so that the active flag and the options declared next belong to the new
  // menu.
  reset_select(call.runtime.selection, call.world.sprites);
  call.runtime.selection.active = true;
  TextLayer& text = call.runtime.text;
  text.visible = text_visible != 0;
  text.reveal_enabled = text.wait_icon_shown = false;
  text.dirty = true;
  return Value{1};
}

ExtcallOutcome select_set(CallContext& call, Args<6> args) {
  SelectState& state = call.runtime.selection;
  // An inactive menu stops the test before the count is raised. In an active one the count goes up
  // before the comparison, so exactly kMaxOptions declarations pass and the next one blocks.
  if (!state.active || ++state.declared_count > SelectState::kMaxOptions) return Block{};
  const auto [text, target, x, y, flags, frame_offset] = args;
  build_select_items(state, option_context(call.world),
                     {.text = call.text(text),
                      .background = call.resource_name(static_cast<i32>(state.background)),
                      .pos = {x, y},
                      .target = target,
                      .flags = static_cast<u32>(flags),
                      .base_row = frame_offset});
  return Value{1};
}

void enter_callback(CallContext& call, u32 point) {
  // The result has two layers: the point may fail to resolve, or resolve to no address. Both leave
  // the script where it is.
  const auto address = resolve_point(call.world.assets.points, point);
  if (address && *address) call.script.enter_nested_call(**address);
}

// False, with nothing changed, when the option leads nowhere.
bool follow_choice(CallContext& call, size_t index) {
  SelectState& state = call.runtime.selection;
  const i32 target = state.items[index].target;
  const auto address = resolve_point(call.world.assets.points, static_cast<u32>(target));
  if (!address) return false;
  // Overwrites the pc that select_commit rewound, which is what ends the polling. A point that
  // resolves without an address leads to kScriptHeaderBytes.
  call.script.pc = address->value_or(kScriptHeaderBytes);
  close_select(state, call.world.sprites);
  call.runtime.text.wait_icon_shown = false;
  // The click that chose must not also press a button that appears next, so buttons are locked for
  // a while, except when something is skipping.
  if (!anything_skips(call.world.skip_word())) {
    call.runtime.buttons.input_lock.arm(call.now(), InputLock::kAfterClickMs);
  }
  // Comes after the jump and the closing of the menu, so the checkpoint is taken with the script
  // already at the chosen target.
  record_history_checkpoint(call.world);
  TOVA_DEBUG(kSelectLog, "[trace-select] selected index={} point={} pc=0x{:08X}", index, target,
             call.script.pc);
  return true;
}

ExtcallOutcome run_select(CallContext& call) {
  SelectState& state = call.runtime.selection;
  const auto polled = poll_select(state, call.world.sprites, masked_view(call.world),
                                  call.runtime.buttons.release_mode);
  if (!polled) return Yield{};
  // The low half of reaction holds what the previous poll reported, and 0 there means no option.
  const u32 before = state.reaction & 0xFFFF;
  const u32 now = *polled;

  const bool chosen = now & SelectState::kChosen;
  // Reported options count from 1, so option 3 with the chosen bit set is items[2]. The jump must
  // precede the callbacks below, since they are nested calls that return to the pc set here.
  if (chosen && !follow_choice(call, (now & ~SelectState::kChosen) - 1)) return Block{};
  if (now != before) {
    // The callback entered last runs first.
    if (now != 0) enter_callback(call, chosen ? state.choose_point : state.enter_point);
    if (before != 0) enter_callback(call, state.leave_point);
  }
  // Keeps the previous report in the high half: moving from option 1 to option 2 stores
  // 0x00010002, and a further frame on option 2 stores 0x00020002. No callback is entered in that
  // second frame.
  state.reaction = before << 16 | now;
  return Yield{};
}

ExtcallOutcome select_commit(CallContext& call) {
  SelectState& state = call.runtime.selection;
  if (!state.active && !state.committed) return Value{1};
  // Rewinding before anything else makes every later path, Yield included, come back to this call
  // in the next run.
  call.script.rewind_call();
  if (!state.active) return run_select(call);
  // The first run only closes the declaration phase: select_set blocks from here on, and polling
  // starts with the next run.
  state.active = false;
  state.committed = true;
  return Yield{};
}

ExtcallOutcome select_clear(CallContext& call) {
  close_select(call.runtime.selection, call.world.sprites);
  return Value{1};
}

ExtcallOutcome select_set_offset(CallContext& call, Args<2> args) {
  constexpr i32 kRowsPerOffset = 3;
  const auto [index, offset] = args;
  auto& items = call.runtime.selection.items;
  // A negative index becomes a huge size_t and is ignored like any other index past the end.
  if (const auto item = static_cast<size_t>(index); item < items.size()) {
    // Offset 2 selects base row 6. select_set stores its own frame offset without this factor.
    items[item].base_row = saturating_mul(offset, kRowsPerOffset);
  }
  return Value{1};
}

ExtcallOutcome select_set_process(CallContext& call, Args<3> args) {
  const auto [enter, leave, choose] = args;
  SelectState& state = call.runtime.selection;
  state.enter_point = static_cast<u32>(enter);
  state.leave_point = static_cast<u32>(leave);
  state.choose_point = static_cast<u32>(choose);
  return Value{1};
}

ExtcallOutcome select_lock(CallContext& call, Args<1> args) {
  const auto [locked] = args;
  call.runtime.selection.locked = locked != 0;
  return Value{1};
}

template <i32 (SelectState::*Option)() const>
ExtcallOutcome get_option(CallContext& call) {
  return Value{(call.runtime.selection.*Option)()};
}

constexpr Call kRows[] = {
    {0, "select_init", pops<4, select_init>},
    {1, "select", pops<1, select_begin>},
    {2, "select_set", pops<6, select_set>},
    {3, "select_commit", select_commit},
    {4, "select_clear", select_clear},
    {5, "select_set_offset", pops<2, select_set_offset>},
    {6, "select_set_process", pops<3, select_set_process>},
    {7, "select_lock", pops<1, select_lock>},
    {8, "get_select_on_key", get_option<&SelectState::hovered>},
    {9, "get_select_pull_key", get_option<&SelectState::hovered_before>},
    {10, "get_select_push_key", get_option<&SelectState::chosen>},
    // The family's select group answers these as the system group answers its skip and auto calls.
    same_as(12, {call_group::kSystem, 0}),
    same_as(13, {call_group::kSystem, 1}),
    same_as(14, {call_group::kSystem, 2}),
    same_as(15, {call_group::kSystem, 3}),
    same_as(16, {call_group::kSystem, 4}),
    same_as(17, {call_group::kSystem, 5}),
};

}  // namespace

const CallTable kSelectCalls = table_of<call_group::kSelect, kRows>;

}  // namespace tova
