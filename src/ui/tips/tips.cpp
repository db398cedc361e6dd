/*
 * Finds the tagged keywords of a raw text, places them on the laid-out lines and turns them into
 * records as the reveal passes them. For each line, reset_tips_for_line arms the scan,
 * scan_tips_in_text spends it to queue a start and an end event per keyword, and apply_tip_events
 * drains those that the reveal has reached. close_tips_line drains the rest. The scan and
 * copy_tip_keywords share one search, so a record and the recoloured pixels describe the same
 * place.
 */
#include "ui/tips/tips.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "base/ascii.h"
#include "base/utf8.h"
#include "font/markup.h"

namespace tova {
namespace {

using Lines = std::span<const TextBlockLine>;

// The units from `start` up to `end`.
struct Keyword {
  // The segment counts bytes of the raw text, while start and end count visible units, without
  // tags or newlines.
  TipSegment segment;
  u64 start = 0;
  u64 end = 0;
};

// Segments begin and end between tags, so each stretch of the text is counted once.
std::vector<Keyword> find_keywords(std::string_view raw) {
  std::vector<Keyword> keywords;
  size_t position = 0;
  u64 units = 0;
  // Positions must not decrease from call to call, since only the stretch after the last one is
  // counted.
  const auto units_before = [&](size_t next) {
    units += count_text_units(raw.substr(position), next - position);
    position = next;
    return units;
  };
  for (const TipSegment& segment : split_markup_segments(raw)) {
    // Braces evaluate left to right, so the start is counted before the end. "ab<d7>cd</d>" gives
    // units 2 to 4.
    keywords.push_back({segment, units_before(segment.start), units_before(segment.end)});
  }
  return keywords;
}

// From the line of the keyword's first unit to that of its last; none when it is not in the block.
Lines lines_of(const Keyword& keyword, Lines lines) {
  // A keyword that runs past the laid-out text is dropped whole, not shortened.
  if (lines.empty() || keyword.end > count_block_units(lines)) return {};
  // Both searches stop short of the last line, so the result can be dereferenced. With lines
  // ending at units 10 and 20, a keyword 10-14 starts on the second line, as its first unit is
  // there, while one of 6-10 stays on the first.
  const auto first = std::partition_point(lines.begin(), lines.end() - 1, [&](const auto& line) {
    return line.end_unit() <= keyword.start;
  });
  const auto last = std::partition_point(
      first, lines.end() - 1, [&](const auto& line) { return line.end_unit() < keyword.end; });
  return {first, last + 1};
}

// Units outside the line are clamped to its two edges, which lets callers pass a wrapped keyword's
// own start and end for every line it covers.
u32 column_of(const TextBlockLine& line, u64 unit) {
  return line.unit_offsets[std::min(saturating_sub(unit, line.first_unit), line.unit_count)];
}

void split_keyword(TipRecord& record, u64 units_on_first_line) {
  std::string units = record.text_1;
  std::erase(units, '\n');
  record.text_2 = cut_to_characters(units, units_on_first_line);
  record.text_3 = units.substr(record.text_2.size());
}

TipRecord describe(const Keyword& keyword, std::string_view raw, Lines lines, u32 font_size) {
  using namespace tip_word;
  const TipSegment& segment = keyword.segment;
  const TextBlockLine& first = lines.front();
  const TextBlockLine& last = lines.back();
  TipRecord record;
  record.text_1 = strip_text_markup(raw.substr(segment.start, segment.end - segment.start)).text;
  record.text_2 = record.text_1;
  record.wrap = lines.size() > 1;

  auto& words = record.words;
  words[kNumber] = static_cast<u32>(segment.number);
  words[kLeft] = column_of(first, keyword.start);
  words[kTop] = first.top;
  words[kRight] = column_of(first, keyword.end);
  // For a wrapped keyword the first box reaches down to the top of the last line, so lines between
  // them fall within it. kSecondLeft stays 0.
  words[kBottom] = record.wrap ? last.top : saturating_add(first.top, first.height);
  words[kFontSize] = font_size;
  words[kLineHeight] = last.height;
  if (record.wrap) {
    split_keyword(record, first.end_unit() - keyword.start);
    words[kSecondTop] = last.top;
    words[kSecondRight] = column_of(last, keyword.end);
    words[kSecondBottom] = saturating_add(last.top, last.height);
  }
  return record;
}

// The cursor stays put, so that end_tip replaces this same record with the full one.
void begin_tip(TipsState& tips, const TipRecord& tip) {
  // The last record is never filled. Only a damaged save puts the cursor beyond it.
  if (tips.cursor >= TipsState::kRecords - 1) tips.cursor = 0;
  TipRecord& record = tips.records[tips.cursor];
  for (const auto word : {tip_word::kLeft, tip_word::kTop}) record.words[word] = tip.words[word];
  record.wrap = false;
}

void end_tip(TipsState& tips, TipRecord tip) {
  if (tips.cursor >= TipsState::kRecords) tips.cursor = 0;
  tips.records[tips.cursor++] = std::move(tip);
  tips.mode = TipsState::kCompletionDue | TipsState::kLineHasTips;
}

}  // namespace

// An opening tag replaces one still open, a closing tag without an opening one is ignored, and a
// keyword never closed gives no segment. A number that does not parse becomes -1.
std::vector<TipSegment> split_markup_segments(std::string_view raw) {
  std::vector<TipSegment> segments;
  std::optional<TipSegment> open;
  for (size_t tag = raw.find('<'); tag != std::string_view::npos;) {
    const size_t close = raw.find('>', tag);
    if (close == std::string_view::npos) break;
    const std::string_view body = raw.substr(tag + 1, close - tag - 1);
    if (body.starts_with('d') && std::ranges::all_of(body.substr(1), is_ascii_digit)) {
      open = {close + 1, 0, parse_integer<i32>(body.substr(1)).value_or(-1)};
    } else if (body == "/d" && open) {
      segments.push_back({open->start, tag, open->number});
      open.reset();
    }
    tag = raw.find('<', close);
  }
  return segments;
}

u64 count_text_units(std::string_view raw, size_t position) {
  std::string visible = strip_text_markup(raw.substr(0, position)).text;
  std::erase(visible, '\n');
  return count_characters(visible);
}

void reset_tips_for_line(TipsState& tips) {
  tips.events.clear();
  // Only the low byte is cleared: 0x101 becomes 0x100, so a completion already due outlasts the
  // line.
  tips.mode &= TipsState::kHighByte;
  tips.scan_pending = true;
  tips.line_open = true;
}

void scan_tips_in_text(TipsState& tips, std::string_view raw, Lines lines, u32 font_size) {
  if (!std::exchange(tips.scan_pending, false)) return;
  tips.mode &= TipsState::kHighByte;
  tips.unit_total = count_block_units(lines);
  for (const Keyword& keyword : find_keywords(raw)) {
    const Lines covered = lines_of(keyword, lines);
    if (covered.empty()) continue;
    const TipRecord record = describe(keyword, raw, covered, font_size);
    // Segments come in text order and do not overlap, which keeps the queue sorted by unit;
    // apply_tip_events looks only at its front.
    tips.events.push_back({keyword.start, false, record});
    tips.events.push_back({keyword.end, true, record});
  }
}

void apply_tip_events(TipsState& tips, u64 unit_progress) {
  for (; !tips.events.empty() && tips.events.front().unit <= unit_progress;
       tips.events.pop_front()) {
    TipEvent& event = tips.events.front();
    if (event.is_end) {
      end_tip(tips, std::move(event.record));
    } else {
      begin_tip(tips, event.record);
    }
  }
}

std::optional<u32> close_tips_line(TipsState& tips) {
  // The exchange keeps a second call from replaying the line, and kAllUnits releases whatever the
  // reveal had not reached.
  if (std::exchange(tips.line_open, false)) apply_tip_events(tips, kAllUnits);
  if (tips.mode < TipsState::kCompletionDue || tips.completion_point == 0) return std::nullopt;
  tips.paused = false;
  return tips.completion_point;
}

// Both blocks must share one layout, as the columns and rows are taken from `block` alone.
void copy_tip_keywords(TextBlock& block, const TextBlock& coloured, std::string_view raw) {
  u8* const pixels = block.pixels.edit().data();
  for (const Keyword& keyword : find_keywords(raw)) {
    for (const TextBlockLine& line : lines_of(keyword, block.lines)) {
      const u32 left = column_of(line, keyword.start);
      const u32 right = std::min(column_of(line, keyword.end), block.width);
      const u32 bottom = std::min(saturating_add(line.top, line.height), block.height);
      // Clamping to the width can leave right below left, and the unsigned difference would then
      // wrap to a huge count.
      for (size_t row = line.top; row < bottom && left < right; ++row) {
        std::copy_n(coloured.pixel(left, row), (right - left) * kBytesPerPixel,
                    pixels + row * block.stride() + left * kBytesPerPixel);
      }
    }
  }
}

}  // namespace tova
