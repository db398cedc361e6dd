// The calls that set the message window up and show lines in it. None of them draws.
#include <bit>

#include "base/byte_io.h"
#include "base/debug_text.h"
#include "base/log.h"
#include "calls/call_tables.h"
#include "runtime/history_passes.h"
#include "runtime/sound_passes.h"
#include "runtime/text_passes.h"
#include "ui/buttons/button_ops.h"
#include "ui/message/display_text.h"
#include "ui/message/reveal.h"
#include "ui/select/select_options.h"
#include "ui/tips/tips.h"

namespace tova {
namespace {

// This group names its values in the order in which they were pushed; missing ones read as 0.

// Up to `count` values, top first.
std::vector<i32> pop_up_to(CallContext& call, size_t count) {
  // The vector starts at full length to give pop_args room and then shrinks to the number that it
  // reports. Asking for two values when one is there gives a vector of one.
  std::vector<i32> args(count);
  args.resize(call.pop_args(args));
  return args;
}

// Stamps the time of the change and marks the layer dirty, then hands the layer to the caller to
// write to. Bodies that must leave last_change_ms alone set dirty themselves.
TextLayer& changed_text(CallContext& call) {
  call.runtime.text.last_change_ms = call.now();
  call.runtime.text.dirty = true;
  return call.runtime.text;
}

// Measures a line for both the reveal time and the auto wait. The operand is tried as an asset
// first and looked for in the string bank if that gives nothing; a line found in neither counts as
// empty. The font size is the one in init_params, so it follows text_init and not set_font_size.
u32 time_units_of(const CallContext& call, u32 operand) {
  auto line = resolve_asset_operand(call.strings(), call.world.resolver, operand);
  const std::string* const banked = call.vm.string_bank.find(operand);
  if (!line && banked) line = *banked;
  return line_time_units(line.value_or(""), call.runtime.text.init_params.font_size);
}

// The number that stands before a line's text in the table.
std::optional<u32> line_id_of(const CoreAssets& assets, u32 operand) {
  // All four bytes of the number must lie inside the table: in one of 100 bytes, offset 96 is the
  // last that passes. The sum is made in 64 bits because in 32 bits an offset near the top would
  // wrap round to a small one.
  const bool in_table = operand < kEmptyString && u64{operand} + 4 <= assets.text_dat.size();
  return in_table ? std::optional(load_le<u32>(&assets.text_dat[operand])) : std::nullopt;
}

// Marks the line as read and decides what the script waits for.
WaitRequest skip_gate_check(CallContext& call, u32 operand, u32 time_units) {
  Runtime& runtime = call.runtime;
  SkipState& skip = runtime.skip;
  reset_tips_for_line(runtime.tips);
  const auto id = line_id_of(call.world.assets, operand);
  std::set<u32>& read_lines = runtime.text_settings.read_lines;
  // A line without a number counts as read. The question must come before the insert below, or a
  // line shown for the first time would already look read.
  skip.current_line_read = !id || read_lines.contains(*id);
  // An unread line has a number for certain, so reading id is sound here. If the budget refuses
  // the entry, the line counts as unread again the next time.
  if (!skip.current_line_read &&
      call.world.budget.admits(HoldBound::ReadLines, read_lines.size() + 1, "a line read"))
    read_lines.insert(*id);
  // Skip mode is not switched off here: a skip marker goes to the messages, as it does when
  // skip_set refuses.
  if (skip.text_skip_enabled && !skip.may_skip_line()) {
    TOVA_TRACE("[trace-text] skip gate: unread line {}, posting slot1 cancel", *id);
    runtime.messages.push_skip_marker();
  }
  // Takes over the duration that show_line has just worked out, so this function must run after
  // that step.
  runtime.text.gate_reveal_ms = runtime.text.reveal_duration_ms;
  runtime.text.auto_wait_ms = compute_auto_wait(time_units, skip.auto_speed_percent);
  // The order decides which mode wins: a line that is skipped does not wait for the auto time, and
  // auto mode goes before the plain wait for a click. auto_wait_ms is worked out above in every
  // case.
  if (skips_line_by_mode(call.world)) return WaitRequest::TextReveal(1);
  if (skip.text_auto_enabled) return WaitRequest::AutoClickOrTime(runtime.text.auto_wait_ms);
  return WaitRequest::Click();
}

// The values are the call numbers of these rows in kRows and also pick the variant of show_line.
enum LineCall : u16 { kText = 2, kTextW = 15, kTextA = 16, kTextWa = 17 };

// Stores the line, sets up its reveal, records it in the history, starts its voice and answers
// with the wait that skip_gate_check chooses. Within this body kTextA differs by having no reveal
// time, and kText by the wording of its trace.
template <LineCall Index>
ExtcallOutcome show_line(CallContext& call, Args<4> args) {
  TextLayer& text = changed_text(call);
  // The four operands are taken over bit for bit, so the fields of LineArgs must follow the order
  // in which the script pushes them. A struct of another size would not compile.
  text.args = std::bit_cast<LineArgs>(args);
  text.last_text_value = text.args.text_id;
  const u32 time_units = time_units_of(call, text.args.text_id);
  const i32 speed = call.runtime.text_settings.text_speed_percent;
  text.reveal_start_ms = call.now();
  // For kTextA the duration is 0, which turns reveal_enabled off below. For the others it comes
  // from the line's length, the speed setting and the first operand.
  text.reveal_duration_ms = Index == kTextA ? 0 : compute_reveal_time(time_units, speed, args[0]);
  text.reveal_enabled = text.reveal_duration_ms != 0;
  text.visible = true;
  text.wait_icon_shown = false;

  // History and voice both work from text.args, so they must come after the new operands have been
  // stored.
  append_history_record(call.world, text.args);
  text_voice_play(call.world, text.args.voice_or_aux_id, false);
  if (Index == kText) {
    TOVA_TRACE("[trace-text] text args={} reveal_ms={}", debug_text(args), text.reveal_duration_ms);
  } else {
    TOVA_TRACE("[trace-text] text_wait index={} args={} reveal_ms={}", u16{Index}, debug_text(args),
               text.reveal_duration_ms);
  }
  return Wait{1, skip_gate_check(call, text.args.text_id, time_units)};
}

// Starts a message window afresh: the selection and all buttons are cleared, the eight operands
// become init_params, and the colours are copied from the font style into the layer.
ExtcallOutcome text_init(CallContext& call, Args<8> args) {
  reset_select(call.runtime.selection, call.world.sprites);
  clear_all_buttons(call.runtime.buttons, call.world.sprites);
  TextLayer& text = changed_text(call);
  TextStyle& style = call.runtime.fonts.style;
  text.init_params = std::bit_cast<TextInitParams>(args);
  // The first operand is kept a second time in text_mode, which set_text_mode can change without
  // touching init_params.
  text.text_mode = args[0];
  text.initialized = text.visible = true;
  text.text_color = style.text_colour;
  text.effect_color = style.effect_colour;
  // The shared style gets a size of at least 1, while init_params keeps the operand as given: a
  // size of 0 is stored as 1 here and stays 0 there.
  style.size = static_cast<u16>(std::max(text.init_params.font_size, 1));
  TOVA_TRACE("[trace-text] text_init args={}", debug_text(args));
  return Value{1};
}

// Leaves the selection, the buttons, the colours and last_change_ms as they are, unlike text_init.
ExtcallOutcome text_init_visualnovelmode(CallContext& call, Args<4> args) {
  TextLayer& text = call.runtime.text;
  text.visual_novel_params = std::bit_cast<VisualNovelParams>(args);
  text.initialized = text.visible = text.dirty = true;
  TOVA_TRACE("[trace-text] text_init_visualnovelmode args={}", debug_text(args));
  return Value{1};
}

ExtcallOutcome text_uninit(CallContext& call) {
  reset_text_layer(call.runtime.text);
  call.runtime.sound.reset_voice_settings();
  // Recording is turned on again here, so a set_history that turned it off does not outlast the
  // window.
  call.runtime.history.backlog.recording_enabled = true;
  TOVA_TRACE("[trace-text] text_uninit");
  return Value{1};
}

// These two tell a value that is not there from a 0.
ExtcallOutcome text_hide(CallContext& call) {
  // The operand is popped for the trace alone; the window is hidden whatever its value.
  const auto args = pop_up_to(call, 1);
  TextLayer& text = call.runtime.text;
  text.visible = false;
  text.complete_reveal();
  text.pending_alpha_deltas.clear();
  TOVA_TRACE("[trace-text] text_hide args={}", debug_text(args));
  return Value{1};
}

ExtcallOutcome text_show(CallContext& call, Args<1> /*unused*/) {
  changed_text(call).visible = true;
  return Value{1};
}

ExtcallOutcome text_clear(CallContext& call) {
  clear_text_line(changed_text(call));
  TOVA_TRACE("[trace-text] text_clear");
  return Value{1};
}

// Stores the operand unchecked and does not mark the layer dirty. The text_mode and icon_mode rows
// use it.
template <u32 TextLayer::*Setting>
ExtcallOutcome set(CallContext& call, Args<1> value) {
  call.runtime.text.*Setting = value[0];
  return Value{1};
}

// Of these calls' values only the last counts.
template <size_t N>
ExtcallOutcome store_last(Args<N> args, u32& setting, std::string_view name) {
  setting = args.back();
  TOVA_TRACE("[trace-text] {} args={}", name, debug_text(args));
  return Value{1};
}

ExtcallOutcome text_set_icon(CallContext& call, Args<4> args) {
  return store_last(args, call.runtime.text.icon_mode, "text_set_icon");
}

// Writes the same icon_mode as text_set_icon and text_set_icon_mode, so whichever of the three
// came last counts. Operands 30 and 2 store the 2.
ExtcallOutcome text_set_icon_animation_time(CallContext& call, Args<2> args) {
  return store_last(args, call.runtime.text.icon_mode, "text_set_icon_animation_time");
}

ExtcallOutcome text_set_base(CallContext& call, Args<4> args) {
  return store_last(args, call.runtime.text.base_resource, "text_set_base");
}

ExtcallOutcome text_set_btn(CallContext& call, Args<1> args) {
  const auto [group] = args;
  call.runtime.text.text_button = group;
  TOVA_TRACE("[trace-text] text_set_btn button={}", group);
  return Value{1};
}

ExtcallOutcome text_set_speed(CallContext& call, Args<1> given) {
  i32& speed = call.runtime.text_settings.text_speed_percent;
  // The comparison is unsigned, so a negative speed becomes 100 and not 0: -1 reads as 4294967295
  // and is cut to 100.
  speed = static_cast<i32>(std::min<u32>(given[0], 100));
  TOVA_TRACE("[trace-text] text_set_speed speed={}", speed);
  return Value{1};
}

// Answers the speed percentage that text_set_speed stores, not a time.
ExtcallOutcome text_get_time(CallContext& call) {
  return Value{call.runtime.text_settings.text_speed_percent};
}

ExtcallOutcome text_window_set_alpha(CallContext& call) {
  const auto args = pop_up_to(call, 2);
  TextLayer& text = call.runtime.text;
  // pop_up_to puts the top of the stack first, so of two values the one pushed last sets the
  // alpha. With no value the alpha stays, but the layer is still marked dirty.
  if (!args.empty()) text.window_alpha = args.front();
  text.dirty = true;
  TOVA_TRACE("[trace-text] text_window_set_alpha args={} alpha={}", debug_text(args),
             text.window_alpha);
  return Value{1};
}

ExtcallOutcome replay_line_voice(CallContext& call, Args<1> args) {
  const auto [loop] = args;
  const TextLayer& text = call.runtime.text;
  // The voice is that of the line whose operands text.args holds. Before the window is set up
  // nothing plays, and the answer tells the script which case it was.
  if (text.initialized) text_voice_play(call.world, text.args.voice_or_aux_id, loop != 0);
  return Value{text.initialized};
}

ExtcallOutcome text_task_redraw_flag(CallContext& call) {
  changed_text(call);
  TOVA_TRACE("[trace-text] text_task_redraw_flag");
  return Value{1};
}

// Serves text_n, text_cat, textredraw and text_vn_br. It moves the time stamp alone and, unlike
// changed_text, does not mark the layer dirty.
ExtcallOutcome note_change(CallContext& call) {
  call.runtime.text.last_change_ms = call.now();
  return Value{1};
}

ExtcallOutcome set_history(CallContext& call, Args<1> enabled) {
  call.runtime.history.backlog.recording_enabled = enabled[0] != 0;
  return Value{1};
}

ExtcallOutcome is_text_visible(CallContext& call) { return Value{call.runtime.text.visible}; }

ExtcallOutcome enable_voice_cut(CallContext& call, Args<1> enabled) {
  call.runtime.text.voice_cut = enabled[0] != 0;
  return Value{1};
}

ExtcallOutcome is_voice_cut(CallContext& call) { return Value{call.runtime.text.voice_cut}; }

// The five operands are traced and not stored; what remains of the call is the mark that the text
// has changed.
ExtcallOutcome texttimecheckset(CallContext& call, Args<5> args) {
  changed_text(call);
  TOVA_TRACE("[trace-text] texttimecheckset args={}", debug_text(args));
  return Value{1};
}

ExtcallOutcome complete_reveal(CallContext& call) {
  call.runtime.text.complete_reveal();
  return Value{1};
}

// Colours the layer and not the font style, so the next text_init puts the style's colours back
// and get_font_color does not see this change. The slot and the label are only traced.
ExtcallOutcome text_set_color(CallContext& call, Args<4> args) {
  const auto [slot, label, color, effect] = args;
  TextLayer& text = call.runtime.text;
  text.text_color = color;
  text.effect_color = effect;
  text.complete_reveal();
  TOVA_TRACE("[trace-text] text_set_color slot={} label={} color=0x{:08X} effect=0x{:08X}", slot,
             label, text.text_color, text.effect_color);
  return Value{1};
}

// For fade and type any value but 0 counts as on. It gives Continue and no value, unlike the
// setters around it.
ExtcallOutcome text_animation_set_mode(CallContext& call, Args<3> args) {
  const auto [spaceskip, fade, type] = args;
  call.runtime.text_settings.text_animation = {static_cast<u32>(spaceskip), fade != 0, type != 0};
  call.runtime.text.dirty = true;
  return Continue{};
}

// Bodies that use bit_cast or the last operand rely on pops_as_pushed for the order of their
// values, so another wrapper could mix up the fields without an error. Of the four line calls,
// only kText is also wrapped in shows_line.
constexpr Call kRows[] = {
    {0, "text_init", pops_as_pushed<8, text_init>},
    {1, "text_set_icon", pops_as_pushed<4, text_set_icon>},
    {kText, "text", shows_line<pops_as_pushed<4, show_line<kText>>>},
    {3, "text_hide", takes_itself<1, text_hide>},
    {4, "text_show", pops_or<text_show, 0>},
    {5, "text_set_btn", pops_or<text_set_btn, 0>},
    {6, "text_uninit", text_uninit},
    {7, "text_set_rect_invalid_param", unimplemented},
    {8, "text_clear", text_clear},
    {9, "text_set_speed", pops_or<text_set_speed, 0>},
    {10, "text_get_time", text_get_time},
    {11, "text_window_set_alpha", takes_itself<2, text_window_set_alpha>},
    {12, "text_voice_play", pops_or<replay_line_voice, 0>},
    {13, "text_task_redraw_flag", text_task_redraw_flag},
    {14, "text_set_icon_animation_time", pops_as_pushed<2, text_set_icon_animation_time>},
    {kTextW, "text_w", pops_as_pushed<4, show_line<kTextW>>},
    {kTextA, "text_a", pops_as_pushed<4, show_line<kTextA>>},
    {kTextWa, "text_wa", pops_as_pushed<4, show_line<kTextWa>>},
    {18, "text_n", note_change},
    {19, "text_cat", note_change},
    {20, "set_history", pops_or<set_history, 1>},
    {21, "is_text_visible", is_text_visible},
    {22, "text_set_base", pops_as_pushed<4, text_set_base>},
    {23, "enable_voice_cut", pops_or<enable_voice_cut, 1>},
    {24, "is_voice_cut", is_voice_cut},
    {25, "texttimecheckset", pops_as_pushed<5, texttimecheckset>},
    {26, "text_task_free", complete_reveal},
    {27, "text_sprite_lock", complete_reveal},
    {28, "text_set_color", pops_as_pushed<4, text_set_color>},
    {29, "textredraw", note_change},
    {30, "set_text_mode", pops_or<set<&TextLayer::text_mode>, 0>},
    {31, "text_init_visualnovelmode", pops_as_pushed<4, text_init_visualnovelmode>},
    {32, "text_set_icon_mode", pops_or<set<&TextLayer::icon_mode>, 0>},
    {33, "text_vn_br", note_change},
    {47, "text_animation_set_mode", pops<3, text_animation_set_mode>, Dialect::Newer},
};

}  // namespace

const CallTable kTextCalls = table_of<call_group::kText, kRows>;

}  // namespace tova
