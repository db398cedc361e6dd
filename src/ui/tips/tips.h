// Finding the tips of a shown line and recording them as it is revealed.
#pragma once

#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "font/text_block.h"
#include "ui/tips/tips_state.h"

namespace tova {

inline constexpr u64 kAllUnits = std::numeric_limits<u64>::max();

// The bytes of a keyword in a raw text.
struct TipSegment {
  size_t start = 0;
  size_t end = 0;
  i32 number = -1;

  bool operator==(const TipSegment&) const = default;
};

std::vector<TipSegment> split_markup_segments(std::string_view raw);

// The visible units before a byte position.
u64 count_text_units(std::string_view raw, size_t position);

void reset_tips_for_line(TipsState& tips);

// Queues the line's events, once for each line.
void scan_tips_in_text(TipsState& tips, std::string_view raw, std::span<const TextBlockLine> lines,
                       u32 font_size);

void apply_tip_events(TipsState& tips, u64 unit_progress);

// The player has clicked the line away. Gives the point to call for that, if any.
std::optional<u32> close_tips_line(TipsState& tips);

// Takes the keywords' pixels from the same lines drawn in other colours.
void copy_tip_keywords(TextBlock& block, const TextBlock& coloured, std::string_view raw);

}  // namespace tova
