// How long a line takes to appear, and how much of it shows at a given moment.
#pragma once

#include <string_view>

#include "ui/message/text_layer.h"

namespace tova {

// A line's length for timing: its characters, weighed against the usual font size. At least 1.
u32 line_time_units(std::string_view raw_text, i32 font_size);

// `explicit_ms` wins when it is positive. 0 shows the line at once.
u32 compute_reveal_time(u32 time_units, i32 speed_percent, i32 explicit_ms);

// How long auto mode leaves a line on show once it is complete.
u32 compute_auto_wait(u32 time_units, i32 speed_percent);

// What the layout shows now.
CompositionKey reveal_progress(const TextLayer& text, const TextLayout& layout, u32 now_ms);

// How many of a line's `units` have appeared; the largest number once the reveal is over.
u64 revealed_units(const TextLayer& text, u64 units, u32 now_ms);

}  // namespace tova
