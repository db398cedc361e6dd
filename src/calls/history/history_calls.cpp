// The calls that open, scroll and poll the history window, and read lines back from the backlog.
#include "base/debug_text.h"
#include "base/log.h"
#include "calls/call_tables.h"
#include "runtime/history_passes.h"
#include "runtime/interface_passes.h"
#include "runtime/sound_passes.h"

namespace tova {
namespace {

// Forced into both entry colors, whatever the script passes in the top byte: 0x0000CC00 is stored
// as 0xFF00CC00.
constexpr u32 kOpaque = 0xFF000000;

HistoryWindow& window(CallContext& call) { return call.runtime.history.window; }
HistoryBacklog& backlog(CallContext& call) { return call.runtime.history.backlog; }

// The height, last position and page count that scripts ask for all come from this layout, which
// is given the window's settings and the history's present sources.
const HistoryLayoutCache& layout(CallContext& call) {
  return layout_history_entries(window(call), history_sources(call.world));
}

// Starts the history over: empties the backlog, drops the cached layout and the hover, and stores
// the new margins, icon place, gap and colors. The second argument is taken but not used. The
// rectangle becomes the whole logical screen, so a script that wants a smaller window has to call
// `history_set_rect` after this, not before. Whether the window is open does not change.
ExtcallOutcome history_init_0x_0x(CallContext& call, Args<9> args) {
  const auto [left, unused, right, name_height, icon_x, icon_y, gap, normal, hover] = args;
  backlog(call).clear();
  HistoryWindow& view = window(call);
  view.layout_cache.reset();
  view.hover.reset();
  view.left_margin = left;
  view.right_margin = right;
  view.name_height = name_height;
  view.icon_x = icon_x;
  view.icon_y = icon_y;
  view.entry_gap = gap;
  view.normal_color = static_cast<u32>(normal) | kOpaque;
  view.hover_color = static_cast<u32>(hover) | kOpaque;
  const LogicalSize screen = call.world.logical_size;
  view.rect = {0, 0, static_cast<i32>(screen.width), static_cast<i32>(screen.height)};
  TOVA_TRACE("[trace-history] history_init layout={} colors=[0x{:08X},0x{:08X}]",
             debug_text(std::span(args).first(7)), view.normal_color, view.hover_color);
  return Value{1};
}

ExtcallOutcome history_begin(CallContext& call) {
  window(call).open = true;
  // Each opening starts at position 0 with nothing hovered, wherever the window stood when it was
  // last closed.
  window(call).position = 0;
  window(call).hover.reset();
  const u32 height = layout(call).content_height;
  TOVA_TRACE("[trace-history] history_begin records={} height={}", backlog(call).size(), height);
  return Value{1};
}

// Clears only the flag. The position stays until the next `history_begin`, and the hover until
// then or until `history_update` next finds the window closed.
ExtcallOutcome history_end(CallContext& call) {
  window(call).open = false;
  TOVA_TRACE("[trace-history] history_end");
  return Value{1};
}

// Moves nothing: it answers how many records the backlog holds, which is also the largest position
// that `history_set_pos` accepts.
ExtcallOutcome history_scroll(CallContext& call) {
  TOVA_TRACE("[trace-history] history_scroll records={}", backlog(call).size());
  return Value{backlog(call).size()};
}

ExtcallOutcome history_set_pos(CallContext& call, Args<1> args) {
  const auto [pos] = args;
  // Both ends are allowed. With 12 records, -3 becomes 0 and 40 becomes 12; with an empty backlog,
  // only 0 is left.
  window(call).position = std::clamp(pos, 0, static_cast<i32>(backlog(call).size()));
  TOVA_TRACE("[trace-history] history_set_pos pos={}", window(call).position);
  return Value{1};
}

ExtcallOutcome history_get_pos(CallContext& call) { return Value{window(call).position}; }

// One body for three rows: the member pointer given in the row picks which field of the layout is
// answered.
template <auto HistoryLayoutCache::*Measure>
ExtcallOutcome get(CallContext& call) {
  return Value{layout(call).*Measure};
}

// Does one step of mouse handling. An open window looks for the voiced entry under the cursor,
// remembers it as the hover and replays its voice on a click. The answer is 1 on every path, so a
// script cannot tell from it whether a voice was played.
ExtcallOutcome history_update(CallContext& call) {
  HistoryWindow& view = window(call);
  if (!view.open) {
    view.hover.reset();
    return Value{1};
  }
  const InputState input = masked_view(call.world);
  const auto hover = find_voiced_entry(view, history_sources(call.world), input.cursor());
  // `exchange` stores the new entry and hands back the old one, so a line is traced only when the
  // hover changes and not on each update.
  if (std::exchange(view.hover, hover) != hover) {
    TOVA_TRACE("[trace-history] history_update hover={}", debug_text(hover));
  }
  // The click obeys the release mode of the buttons, so a script that calls `btn_mode` changes how
  // the history window reacts too.
  if (hover && input.triggered(key_bit::kMouseLeft, call.runtime.buttons.release_mode)) {
    const std::string voice = history_query(backlog(call), *hover, call.strings()).voice;
    TOVA_TRACE("[trace-history] history_update voice replay value={}", in_quotes(voice));
    replay_voice(call.world, voice);
  }
  return Value{1};
}

ExtcallOutcome history_set_rect(CallContext& call, Args<4> args) {
  // The four arguments become the rectangle's fields in the order they stand, so the order and
  // size of the members of `HistoryRect` must match what scripts pass.
  window(call).rect = std::bit_cast<HistoryRect>(args);
  TOVA_TRACE("[trace-history] history_set_rect rect={}", debug_text(args));
  return Value{1};
}

// Drops the records together with what was worked out from them, since a kept layout, height or
// position would describe entries that are gone. Margins, colors and the rectangle stay, unlike in
// `history_init_0x_0x`, which sets those again as well.
ExtcallOutcome history_clear(CallContext& call) {
  backlog(call).clear();
  window(call).layout_cache.reset();
  window(call).content_height = 0;
  window(call).position = 0;
  TOVA_TRACE("[trace-history] history_clear");
  return Value{1};
}

// The first argument counts back from the newest record; the other three name the string slots
// that receive the name, the voice and the body. The answer on success is the record's `saved_pc`.
ExtcallOutcome history_get_text(CallContext& call, Args<4> args) {
  const auto [record, name, voice, body] = args;
  const auto index = backlog(call).index_from_newest(record);
  // All checks come before the first write, so a bad record or handle answers 0 and leaves the
  // three slots as they were. `subspan(1)` leaves out the record number, which is not a handle.
  if (!index || !std::ranges::all_of(std::span(args).subspan(1), is_bank_handle)) return Value{0};

  HistoryStrings texts = history_query(backlog(call), *index, call.strings());
  StringBank& bank = call.vm.string_bank;
  bank.set_string_slot(name, std::move(texts.name));
  bank.set_string_slot(voice, std::move(texts.voice));
  bank.set_string_slot(body, std::move(texts.body));
  return Value{backlog(call).records[*index].saved_pc};
}

using enum Dialect;
using enum Reach;

// Indexes 12 to 19 and 21 to 24 of this group are in `kHistoryIconCalls`, so a new row must avoid
// those too.
constexpr Call kRows[] = {
    {0, "history_init_0x_0x", pops<9, history_init_0x_0x>, Both, ByName},
    {1, "historybegin_lpbyte_ptagdata_sztext", history_begin, Both, ByName},
    {2, "history_end", history_end, Both, ByName},
    {3, "ext_000E_0003", history_scroll},
    {4, "ext_000E_0004", pops_or<history_set_pos, 0>},
    {5, "history_get_height", get<&HistoryLayoutCache::content_height>, Both, ByName},
    {6, "ext_000E_0006", history_update},
    {7, "ext_000E_0007", history_get_pos},
    {8, "ext_000E_0008", get<&HistoryLayoutCache::max_position>},
    {9, "ext_000E_0009", get<&HistoryLayoutCache::page_count>},
    {10, "history_set_rect", pops<4, history_set_rect>, Both, ByName},
    {11, "history_clear", history_clear, Both, ByName},
    {20, "history_get_text", pops<4, history_get_text>, Both, ByName},
};

}  // namespace

const CallTable kHistoryCalls = table_of<call_group::kHistory, kRows>;

}  // namespace tova
