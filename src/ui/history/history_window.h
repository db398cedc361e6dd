// The history window: the backlog as a column of entries, the newest at the bottom, each a
// speaker's name above the wrapped line. The entries are laid out again only when the backlog or
// how its lines are set changes; a new rectangle of the same width stacks them again.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "font/font_registry.h"
#include "gfx/sprite.h"
#include "ui/history/backlog.h"

namespace tova {

// In logical pixels; `right` and `bottom` lie outside.
struct HistoryRect {
  i32 width() const;  // both at least 1
  i32 height() const;
  bool contains(Vec2i point) const {
    return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
  }
  bool operator==(const HistoryRect&) const = default;

  i32 left = 0;
  i32 top = 0;
  i32 right = 0;
  i32 bottom = 0;
};

struct HistoryLayoutEntry {
  std::vector<std::string> lines;
  std::optional<std::string> name;
  u32 body_height = 0;
  u32 entry_height = 0;
  bool has_voice = false;
};

// How the lines are set: as in the message window, once that is initialised.
struct HistoryMetrics {
  bool operator==(const HistoryMetrics&) const = default;

  u16 font_size = 0;
  u32 line_height = 0;
  u32 wrap_width = 0;
};

struct HistoryLayoutCache {
  // From an entry's top to its body's.
  u32 body_offset(const HistoryLayoutEntry& entry) const { return entry.name ? name_height : 0; }

  std::vector<HistoryLayoutEntry> entries;
  u64 generation = 0;
  HistoryMetrics metrics;
  HistoryRect rect;
  u64 page_count = 0;  // how many of the newest entries fit whole
  u32 glyph_height = 1;
  u32 line_height = 1;
  u32 name_height = 0;
  u32 entry_gap = 0;
  u32 right_margin = 0;
  u32 left_margin = 0;
  u32 content_height = 0;
  u64 max_position = 0;
};

// Everything that the window's pixels depend on. Any change of margins or colours empties the
// backlog, and so shows in `generation`.
struct HistoryPicture {
  bool operator==(const HistoryPicture&) const = default;

  u64 generation = 0;
  HistoryRect rect;
  u32 position = 0;
  std::optional<size_t> hover;
  HistoryMetrics metrics;
};

struct HistoryWindow {
  bool open = false;
  HistoryRect rect;
  u32 position = 0;  // how many of the newest entries are scrolled off below
  u32 content_height = 0;
  std::optional<size_t> hover;

  i32 left_margin = 0;   // where names begin
  i32 right_margin = 0;  // despite its name, where bodies begin
  i32 name_height = 0;
  i32 icon_x = 0;
  i32 icon_y = 0;
  i32 entry_gap = 0;
  u32 normal_color = 0;
  u32 hover_color = 0;

  std::optional<HistoryLayoutCache> layout_cache;
  std::optional<SpriteHandle> history_sprite;
  std::optional<std::pair<HistoryPicture, FontRegistry>> drawn;  // what the sprite shows
};

// What a layout is made from.
struct HistorySources {
  const HistoryBacklog& backlog;
  const TextLayer& text;
  const FontRegistry& fonts;
  StringOperands operands;  // its work budget, when given, is charged with each layout
};

// The entries `first` up to `end` fit the window at its position.
struct VisibleHistory {
  i32 top_of(size_t index) const { return offsets[index - first]; }

  size_t first = 0;
  size_t end = 0;
  std::vector<i32> offsets;
};

HistoryMetrics history_metrics(const HistoryWindow& window, const TextLayer& text);

const HistoryLayoutCache& layout_history_entries(HistoryWindow& window, HistorySources sources);
VisibleHistory rebuild_history_layout(HistoryWindow& window, HistorySources sources);

// The entry with a voice whose body lies under the point.
std::optional<size_t> find_voiced_entry(HistoryWindow& window, HistorySources sources, Vec2i point);

}  // namespace tova
