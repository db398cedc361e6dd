/*
 * Keeps the newest lines in three lists that share one index, and gives back their texts. Both
 * `append` and `restore` fill all three lists, trim them together and raise `generation`. A line
 * whose texts were not kept has them resolved again from its operands when it is queried.
 */
#include "ui/history/backlog.h"

#include "base/log.h"
#include "ui/message/display_text.h"

namespace tova {
namespace {

// The lists must be equally long by now, since only the number of records is checked. With 130
// lines, the oldest two go.
void keep_newest(HistoryBacklog& backlog) {
  if (backlog.size() <= HistoryBacklog::kMaxRecords) return;
  const auto trim = [](auto& list) {
    list.erase(list.begin(), list.end() - HistoryBacklog::kMaxRecords);
  };
  trim(backlog.records);
  trim(backlog.strings);
  trim(backlog.icon_entries);
}

// Whether every text of the line is kept.
bool drop_long_texts(HistoryStrings& texts, bool& warned) {
  bool whole = true;
  for (auto [text, what] : {std::pair{&texts.body, "text"}, std::pair{&texts.name, "name"},
                            std::pair{&texts.voice, "voice name"}}) {
    if (text->size() <= HistoryBacklog::kMaxTextBytes) continue;
    // One warning covers the other texts of this line as well as later lines.
    if (!warned) {
      TOVA_WARN(log::kRuntime,
                "the {} of a line of the history backlog is refused: {} bytes would pass the {} "
                "bytes that a text of the history backlog may hold",
                what, text->size(), HistoryBacklog::kMaxTextBytes);
    }
    warned = true;
    whole = false;
    // Swapping with a fresh string gives the memory back, which `clear` need not do.
    std::string().swap(*text);
  }
  return whole;
}

}  // namespace

// 0 is the newest line: of five lines, 1 place back is index 3.
std::optional<size_t> HistoryBacklog::index_from_newest(i32 places) const {
  if (places < 0 || static_cast<size_t>(places) >= size()) return std::nullopt;
  return size() - 1 - static_cast<size_t>(places);
}

void HistoryBacklog::append(const HistoryRecord& record, HistoryStrings texts,
                            HistoryIconEntry icons) {
  if (drop_long_texts(texts, long_text_warned)) long_text_warned = false;
  records.push_back(record);
  strings.emplace_back(std::move(texts));
  icon_entries.push_back(icons);
  keep_newest(*this);
  ++generation;
}

void HistoryBacklog::restore(std::vector<HistoryRecord> saved_records,
                             std::vector<std::optional<HistoryStrings>> saved_strings,
                             std::vector<HistoryIconEntry> saved_icon_entries) {
  records = std::move(saved_records);
  strings = std::move(saved_strings);
  icon_entries = std::move(saved_icon_entries);
  // The records decide the length: missing texts become absent, missing icon entries take their
  // defaults, and surplus ones at the end are cut. This has to come before the trimming.
  strings.resize(size());
  icon_entries.resize(size());
  keep_newest(*this);
  ++generation;
}

// A text that cannot be resolved becomes empty, and the line is still recorded.
HistoryStrings resolve_history_strings(StringOperands operands, const LineArgs& line) {
  HistoryStrings texts{.body = operands.resolve_string(line.text_id).value_or("")};
  // As an offset, 0 would give the table's header.
  if (!names_nothing(line.name_or_aux_id)) {
    texts.name = operands.resolve_string(line.name_or_aux_id).value_or("");
  }
  if (!names_nothing(line.voice_or_aux_id)) {
    texts.voice = operands.resolve_resource_name(line.voice_or_aux_id).value_or("");
  }
  return texts;
}

// The index is not checked; take it from `index_from_newest`.
HistoryStrings history_query(const HistoryBacklog& backlog, size_t index, StringOperands operands) {
  if (const auto& texts = backlog.strings[index]) return *texts;

  // A bank slot holds something else by now; only the game's own tables can be trusted.
  LineArgs line = backlog.records[index].line;
  // Works on a copy, so the stored record keeps its operands.
  for (u32* operand : {&line.text_id, &line.name_or_aux_id, &line.voice_or_aux_id}) {
    if (is_bank_handle(*operand)) *operand = kEmptyString;
  }
  return resolve_history_strings(operands, line);
}

}  // namespace tova
