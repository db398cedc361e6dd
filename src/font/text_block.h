// Texts wrapped to a width and drawn line under line, with the records that a reveal goes by.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "font/text_render.h"

namespace tova {

struct TextBlockLine {
  u64 end_unit() const { return first_unit + unit_count; }

  std::vector<u32> unit_offsets{0};  // entry k: the width of the first k visible units
  u64 first_unit = 0;                // the visible units of all earlier lines
  u64 unit_count = 0;
  u32 top = 0;
  u32 height = 0;
};

struct TextBlock : RgbaImage {
  std::vector<TextBlockLine> lines;
  TextExtent measured;  // what was asked for; the picture can be taller
};

inline u64 count_block_units(std::span<const TextBlockLine> lines) {
  return lines.empty() ? 0 : lines.back().end_unit();
}

struct MeasuredBlock : TextExtent {
  std::vector<std::string> lines;
};

// Breaks at line feeds and between any two units, never by word. Gives at least one line.
std::vector<std::string> layout_text_lines(const FontRegistry& registry, u16 size,
                                           std::string_view text, u32 max_width);

// A text of more lines than a surface of the allocation limit could hold is refused with a
// warning, and measures as one empty line.
MeasuredBlock measure_text_block(const FontRegistry& registry, u16 size, std::string_view text,
                                 u32 max_width);

// Drawn lines are larger than measured ones, so the block grows to hold the whole of each.
TextBlock render_text_to_rgba(const FontRegistry& registry, const TextStyle& style,
                              std::span<const std::string> lines, TextExtent extent);

}  // namespace tova
