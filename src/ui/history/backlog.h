// The lines that the message window has shown, kept for the player to read again.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "script/string_operands.h"
#include "ui/message/text_layer.h"

namespace tova {

inline constexpr i32 kNoCheckpoint = -1;

// Nine words, as saves hold them.
struct HistoryRecord {
  bool operator==(const HistoryRecord&) const = default;

  LineArgs line;
  u32 saved_pc = 0;  // counted as points are, so that a script can jump back to the line
  u32 icon_mode = 0;
  u32 base_resource = 0;
  u32 text_mode = 0;
  u32 time_ms = 0;
};

// Resolved when the line is recorded, because a bank slot may be written again.
struct HistoryStrings {
  bool operator==(const HistoryStrings&) const = default;

  std::string name;
  std::string voice;
  std::string body;  // with its markup
};

struct HistoryIconEntry {
  bool operator==(const HistoryIconEntry&) const = default;

  i32 checkpoint_id = kNoCheckpoint;
  bool face = false;
};

// The three lists run side by side, oldest first, and are always equally long.
struct HistoryBacklog {
  static constexpr size_t kMaxRecords = 128;
  // Of each text of a line: a real line is some hundred bytes, and the backlog keeps each of its
  // lines' texts whole, so one far longer is not kept.
  static constexpr size_t kMaxTextBytes = size_t{64} << 10;

  size_t size() const { return records.size(); }

  // The index of the line `places` before the newest, as scripts count.
  std::optional<size_t> index_from_newest(i32 places) const;

  // A text longer than `kMaxTextBytes` is kept empty, with one warning until a line is kept whole.
  void append(const HistoryRecord& record, HistoryStrings texts, HistoryIconEntry icons);
  void clear() { restore({}, {}, {}); }

  // Takes the lists of a save, whatever their lengths, and keeps the newest lines.
  void restore(std::vector<HistoryRecord> saved_records,
               std::vector<std::optional<HistoryStrings>> saved_strings,
               std::vector<HistoryIconEntry> saved_icon_entries);

  std::vector<HistoryRecord> records;
  std::vector<std::optional<HistoryStrings>> strings;  // absent after a save without them
  std::vector<HistoryIconEntry> icon_entries;
  u64 generation = 0;  // grows with every change
  bool recording_enabled = true;
  bool long_text_warned = false;
};

HistoryStrings resolve_history_strings(StringOperands operands, const LineArgs& line);

// The texts of a line that exists.
HistoryStrings history_query(const HistoryBacklog& backlog, size_t index, StringOperands operands);

}  // namespace tova
