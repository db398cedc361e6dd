/*
 * Breaks a text into lines, measures the block and draws it onto one surface. `measure_text_block`
 * gives the lines and the extent that `render_text_to_rgba` then takes. Measuring leaves the
 * effect out, so drawing measures each line again with room for it and enlarges the surface where
 * needed. Sums of heights are widened or saturate, so a huge text cannot wrap round to a small
 * block.
 */
#include "font/text_block.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "base/ascii.h"
#include "base/log.h"
#include "font/blend.h"
#include "font/typesetter.h"

namespace tova {
namespace {

// Size 28 gives 7; sizes under 20 get the minimum of 4.
u32 line_gap(u16 size) { return std::max(size / 4u, 4u); }

// Each line of a block takes a row at least, and the gap under it: a block of more lines could not
// be drawn on any surface the allocation limit allows, so it is refused before its lines are made,
// each of which costs far more than the line feed that may make it.
u64 most_block_lines(u16 size) {
  // n lines need n rows and n - 1 gaps. With a limit of 100 pixels and a gap of 4 this gives 104 /
  // 5 = 20: 20 lines need 96 rows, 21 would need 101.
  const u64 gap = line_gap(size);
  return (kMaxImagePixels + gap) / (1 + gap);
}

// False, leaving the lines made so far, when they pass `most_lines`.
bool wrap_paragraph(const Typesetter& typesetter, std::string_view paragraph, u32 max_width,
                    u64 most_lines, std::vector<std::string>& lines) {
  std::optional<TextMeter> meter(typesetter);
  // Made before any unit is seen, so an empty paragraph still yields a line. The check at the end
  // counts this one.
  lines.emplace_back();
  for (const TextUnit& unit : prepare_native_text(typesetter.registry().font_mode, paragraph)) {
    meter->append(unit.text);
    // The first unit of a line is kept even if it alone is wider than `max_width`; otherwise an
    // empty line would be left before it.
    if (!lines.back().empty() && meter->extent().width > max_width) {
      if (lines.size() >= most_lines) return false;
      lines.emplace_back();
      // The old meter has already taken in the unit that did not fit, so the new line starts with
      // a fresh one, and the unit is measured again.
      meter.emplace(typesetter).append(unit.text);
    }
    lines.back() += unit.text;
  }
  return lines.size() <= most_lines;
}

bool wrap_lines(const Typesetter& typesetter, std::string_view text, u32 max_width, u64 most_lines,
                std::vector<std::string>& lines) {
  for (const auto piece : split(text, '\n')) {
    if (!wrap_paragraph(typesetter, piece, max_width, most_lines, lines)) return false;
  }
  return true;
}

// The block still has one empty line, so callers can draw it like any other. `lines` equal to
// `most_lines` means that wrapping stopped at the limit with the full count unknown, hence "more
// than" in the message.
MeasuredBlock refused_block(u64 lines, u64 most_lines) {
  TOVA_WARN(kFontLog,
            "a text is refused: {}{} lines would pass the {} lines that a text surface of {} "
            "pixels may hold",
            lines > most_lines ? "" : "more than ", lines, most_lines, kMaxImagePixels);
  return {{1, 1}, {std::string()}};
}

struct MeasuredLine {
  TextBlockLine record;  // all but its place in the block; its height is the measured one
  TextExtent picture;    // of the line drawn, which has room for the effect
};

MeasuredLine measure_line(const Typesetter& typesetter, std::string_view text) {
  MeasuredLine line;
  TextBlockLine& record = line.record;
  TextMeter meter(typesetter);
  for (const TextUnit& unit : prepare_native_text(typesetter.registry().font_mode, text)) {
    meter.append(unit.text);
    if (unit.visible) record.unit_offsets.push_back(meter.extent().width);
  }
  // Counts on the list starting with one offset, ahead of the first unit's; from an empty list the
  // subtraction would wrap.
  record.unit_count = record.unit_offsets.size() - 1;
  // An empty line still takes one row, as it does in `measure_text_block`.
  record.height = std::max(meter.extent().height, 1u);
  if (!text.empty()) {
    line.picture = {
        saturating_add(meter.extent().width, effect_border_width(typesetter.registry().font_mode)),
        saturating_add(record.height, kEffectBorder)};
  }
  return line;
}

}  // namespace

std::vector<std::string> layout_text_lines(const FontRegistry& registry, u16 size,
                                           std::string_view text, u32 max_width) {
  const Typesetter typesetter(registry, size);
  std::vector<std::string> lines;
  // No line count passes this limit, so the result needs no check.
  wrap_lines(typesetter, text, max_width, UINT64_MAX, lines);
  return lines;
}

MeasuredBlock measure_text_block(const FontRegistry& registry, u16 size, std::string_view text,
                                 u32 max_width) {
  const u64 most_lines = most_block_lines(size);
  const u64 paragraphs = u64{1} + static_cast<u64>(std::ranges::count(text, '\n'));
  // Counting line feeds is cheap and turns away a text with too many before any line is made.
  // Wrapping can only add lines, so the limit is applied again below.
  if (paragraphs > most_lines) return refused_block(paragraphs, most_lines);
  MeasuredBlock block{{1, 0}, {}};
  const Typesetter typesetter(registry, size);
  if (!wrap_lines(typesetter, text, max_width, most_lines, block.lines)) {
    return refused_block(most_lines, most_lines);
  }
  // The gaps lie only between lines: three lines at size 28 have 2 * 7 = 14 rows of them.
  u64 height = u64{line_gap(size)} * (block.lines.size() - 1);
  for (const std::string& line : block.lines) {
    const TextExtent extent = measure_text(registry, size, line);
    block.width = std::max(block.width, extent.width);
    height += std::max(extent.height, 1u);
  }
  block.height = saturate<u32>(height);
  return block;
}

TextBlock render_text_to_rgba(const FontRegistry& registry, const TextStyle& style,
                              std::span<const std::string> lines, TextExtent extent) {
  const Typesetter typesetter(registry, style.size);
  const u32 gap = line_gap(style.size);
  std::vector<TextBlockLine> records;
  i64 most_columns = 0;
  i64 most_rows = 0;
  // The first pass only measures, as the surface must have its final size before a line is drawn
  // on it.
  for (const std::string& line : lines) {
    const auto [record, picture] = measure_line(typesetter, line);
    most_columns = std::max<i64>(most_columns, picture.width);
    most_rows += (records.empty() ? 0 : gap) + i64{std::max(record.height, picture.height)};
    records.push_back(record);
  }
  const i64 width = std::max<i64>({extent.width, most_columns, 1});
  const i64 height = std::max<i64>({extent.height, most_rows, 1});
  // If the size is not valid nothing is drawn, but the second pass still gives each line its place
  // and its unit numbers.
  const bool fits = is_valid_image_size(width, height);
  TextBlock block{text_surface_or_blank(width, height), std::move(records), extent};

  u32 bottom = 0;
  u64 units = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    TextBlockLine& record = block.lines[i];
    record.top = i > 0 ? saturating_add(bottom, gap) : 0;
    record.first_unit = units;
    if (fits && !lines[i].empty()) {
      const TextImage image = rasterize_text_or_blank(registry, style, lines[i]);
      blend_rgba_over(block, image, 0, record.top);
      // The next line starts below the picture, effect included: at size 28, a line at 0 that is
      // 30 rows high puts the next one at 37.
      record.height = std::max(record.height, image.height);
    }
    bottom = saturating_add(record.top, record.height);
    // Carried into the next line's `first_unit`, so units are numbered through the whole block.
    units = record.end_unit();
  }
  return block;
}

}  // namespace tova
