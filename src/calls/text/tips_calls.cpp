// The calls through which a script lists, searches and colours the tips that have been shown.
#include "calls/call_tables.h"

namespace tova {
namespace {

// The cast turns a negative index into a huge one, so -1 becomes 4294967295 and a single
// comparison rejects both ends. The cursor is not consulted: a slot that holds no tip yet is still
// returned, as it stands.
const TipRecord* find_record(const TipsState& tips, i32 index) {
  return static_cast<u32>(index) < TipsState::kRecords ? &tips.records[index] : nullptr;
}

// Clears the records but not the cursor, the mode or the colours; `tips_init` is the call that
// resets everything.
ExtcallOutcome tips_set_process(CallContext& call, Args<2> args) {
  TipsState& tips = call.runtime.tips;
  tips.interaction_point = args[0];
  tips.completion_point = args[1];
  tips.records = {};
  return Value{1};
}

// The cursor is one past the newest record. The saturating step keeps an empty list at 0, so a
// script gets 0 both for no tips and for one.
ExtcallOutcome tips_get_last_index(CallContext& call) {
  return Value{saturating_sub<u64>(call.runtime.tips.cursor, 1)};
}

// The slot is written only once the index and the selector (0 to 2) have both passed; `&&` keeps a
// null record from being dereferenced. On success the result is the tip's number word, otherwise
// 0.
ExtcallOutcome tips_get_str(CallContext& call, Args<3> args) {
  constexpr std::array kTexts = {&TipRecord::text_1, &TipRecord::text_2, &TipRecord::text_3};
  const auto [index, dst, selector] = args;
  const TipRecord* const record = find_record(call.runtime.tips, index);
  const bool stored = record && static_cast<u32>(selector) < kTexts.size() &&
                      call.vm.string_bank.set_string_slot(dst, record->*kTexts[selector]);
  return Value{stored ? record->words[tip_word::kNumber] : 0};
}

// Selector 9 is taken by `wrap`, so the words after it sit one place lower than their selector: 10
// reads `words[9]`. Those are sizes and grow with the font effect, so effect 3 adds 4. An effect
// outside the table gives 0, not the unpadded size.
u32 record_param(const TipRecord& record, u32 selector, u16 effect) {
  constexpr u32 kWrap = 9;
  constexpr std::array<u32, 4> kEffectPads = {0, 2, 2, 4};
  if (selector < kWrap) return record.words[selector];
  if (selector == kWrap) return record.wrap;
  const bool is_size = selector <= tip_word::kCount && effect < kEffectPads.size();
  return is_size ? record.words[selector - 1] + kEffectPads[effect] : 0;
}

ExtcallOutcome tips_get_param(CallContext& call, Args<2> args) {
  constexpr u32 kFirstOfWindow = 12;
  const auto selector = static_cast<u32>(args[1]);
  const TextInitParams& init = call.runtime.text.init_params;
  const std::array window = {init.font_size, init.text_x,   init.text_y,
                             init.name_x,    init.window_y, init.mode};
  // Selectors 12 to 17 give window values and ignore the record index, even a bad one. A smaller
  // selector wraps to a huge number in the unsigned subtraction and falls through to the record.
  if (selector - kFirstOfWindow < window.size()) return Value{window[selector - kFirstOfWindow]};
  const TipRecord* const record = find_record(call.runtime.tips, args[0]);
  return Value{record ? record_param(*record, selector, call.runtime.fonts.effect) : 0};
}

ExtcallOutcome tips_reset(CallContext& call) {
  TipsState& tips = call.runtime.tips;
  // Must run before the cursor goes back to 0, or the slot it stood on would be lost. The cursor
  // can be at the end of the array, hence the test. Records between slot 0 and the old cursor keep
  // their contents.
  if (tips.cursor < TipsState::kRecords) tips.records[tips.cursor] = {};
  tips.cursor = 0;
  tips.mode = TipsState::kLineHasTips;
  tips.records[0] = {};
  return Value{1};
}

ExtcallOutcome tips_search(CallContext& call, Args<1> args) {
  const auto [operand] = args;
  const TipsState& tips = call.runtime.tips;
  const std::string* const keyword = call.vm.string_bank.find(operand);
  // Goes from the newest record to the oldest, so of two equal keywords the later tip wins. The
  // test comes before the decrement: a cursor of 3 visits 2, 1, 0. An operand without a string
  // skips the loop and gives -1.
  for (u64 index = std::min<u64>(tips.cursor, TipsState::kRecords); keyword && index-- > 0;) {
    if (tips.records[index].text_1 == *keyword) return Value{index};
  }
  return Value{-1};
}

ExtcallOutcome tips_set_color(CallContext& call, Args<2> args) {
  const auto [normal, active] = args;
  TipsState& tips = call.runtime.tips;
  call.runtime.text.dirty = true;
  // A normal colour of -1 switches custom colours off; `active` is then ignored and the stored
  // pair stays.
  tips.custom_colors = normal != -1;
  if (tips.custom_colors) {
    tips.normal_color = normal;
    tips.active_color = active;
  }
  return Value{1};
}

ExtcallOutcome tips_stop(CallContext& call) {
  call.runtime.tips.mode = TipsState::kCompletionDue;
  return Value{1};
}

ExtcallOutcome tips_get_flag(CallContext& call) { return Value{call.runtime.tips.paused}; }

ExtcallOutcome tips_init(CallContext& call) {
  call.runtime.tips = {};
  return Value{1};
}

ExtcallOutcome tips_pause(CallContext& call) {
  bool& paused = call.runtime.tips.paused;
  // Toggles, and returns the state before the toggle: a call that pauses gives false.
  return Value{std::exchange(paused, !paused)};
}

// The count in `pops` has to agree with the `Args` of its function; functions without arguments
// are listed bare.
constexpr Call kRows[] = {
    {36, "tips_set_process", pops<2, tips_set_process>},
    {37, "tips_get_last_index", tips_get_last_index},
    {38, "tips_get_str", pops<3, tips_get_str>},
    {39, "tips_get_param", pops<2, tips_get_param>},
    {40, "tips_reset", tips_reset},
    {41, "tips_search", pops<1, tips_search>},
    {42, "tips_set_color", pops<2, tips_set_color>},
    {43, "tips_stop", tips_stop},
    {44, "tips_get_flag", tips_get_flag},
    {45, "tips_init", tips_init},
    {46, "tips_pause", tips_pause},
};

}  // namespace

const CallTable kTipsCalls = table_of<call_group::kText, kRows>;

}  // namespace tova
