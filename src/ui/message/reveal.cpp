/*
 * Turns a line's length and speed into a duration, and the time since its reveal began into what
 * shows. `reveal_progress` scales the elapsed share of the duration to units, then to a line and a
 * pixel width, with a second scale where the layout has a reveal order. Nothing is stored here:
 * the results depend on the arguments alone.
 */
#include "ui/message/reveal.h"

#include "base/arithmetic.h"
#include "base/utf8.h"
#include "font/markup.h"

namespace tova {
namespace {

constexpr u64 kUsualFontSize = 24;
constexpr u64 kShortestRevealMs = 60;
constexpr u64 kLongestRevealMs = 8000;
constexpr u64 kAutoPauseMs = 500;
constexpr u32 kWaitMarkFrameMs = 180;

// `units` may end inside a unit, which is then partly shown.
std::optional<LineReveal> reveal_up_to(std::span<const TextBlockLine> lines, double units) {
  // With 12.5 units and a line whose units start at 10, the line is 2.5 units in: unit 2 is half
  // shown, so offsets of 40 and 60 give a width of 50. `unit_offsets` needs one entry more than
  // the line has units.
  for (size_t index = 0; index < lines.size(); ++index) {
    const TextBlockLine& line = lines[index];
    if (line.unit_count == 0 || static_cast<double>(line.end_unit()) <= units) continue;
    const double into_line = std::max(units - static_cast<double>(line.first_unit), 0.0);
    const u64 unit = std::min(trunc_sat<u64>(into_line), line.unit_count - 1);
    const auto share = static_cast<float>(into_line - static_cast<double>(unit));
    const auto left = static_cast<float>(line.unit_offsets[unit]);
    const auto right = static_cast<float>(line.unit_offsets[unit + 1]);
    return LineReveal{index, trunc_sat<u32>(left + share * (right - left))};
  }
  return std::nullopt;
}

}  // namespace

u32 line_time_units(std::string_view raw_text, i32 font_size) {
  const u64 characters = std::max<u64>(count_characters(strip_text_markup(raw_text).text), 1);
  // Ten characters give 240 / 48 = 5 units at size 48, and 10 units at size 24.
  const u32 weight = saturate<u32>(kUsualFontSize * characters);
  return std::max(weight / static_cast<u32>(std::max(font_size, 1)), 1u);
}

u32 compute_reveal_time(u32 time_units, i32 speed_percent, i32 explicit_ms) {
  if (explicit_ms > 0) return static_cast<u32>(explicit_ms);
  if (speed_percent <= 0) return 0;
  // 20 units at 50 percent take 1000 ms. The bounds do not touch an explicit time.
  const u64 duration = u64{time_units} * static_cast<u32>(speed_percent);
  return static_cast<u32>(std::clamp(duration, kShortestRevealMs, kLongestRevealMs));
}

u32 compute_auto_wait(u32 time_units, i32 speed_percent) {
  return saturate<u32>(u64{time_units} * static_cast<u32>(std::max(speed_percent, 0)) +
                       kAutoPauseMs);
}

CompositionKey reveal_progress(const TextLayer& text, const TextLayout& layout, u32 now_ms) {
  CompositionKey key;
  // Time left means that the duration exceeds the elapsed time, so the divisors below are above 0
  // and the order's progress stays under its total.
  if (reveal_remaining_ms(text, now_ms) > 0) {
    const u32 elapsed = now_ms - text.reveal_start_ms;
    const auto units = static_cast<double>(count_block_units(layout.text.lines));
    key.line_reveal = reveal_up_to(layout.text.lines, units * elapsed / text.reveal_duration_ms);
    if (key.line_reveal && layout.reveal_order) {
      key.order_progress = u64{elapsed} * layout.reveal_order->total / text.reveal_duration_ms;
    }
  }
  if (!key.line_reveal && text.wait_icon_shown) key.wait_mark_frame = now_ms / kWaitMarkFrameMs;
  return key;
}

u64 revealed_units(const TextLayer& text, u64 units, u32 now_ms) {
  if (reveal_remaining_ms(text, now_ms) == 0) return std::numeric_limits<u64>::max();
  return (now_ms - text.reveal_start_ms) * units / text.reveal_duration_ms;
}

}  // namespace tova
