// The sections that hold the script's texts and sounds, and the host's checkpoint.
#include <bitset>

#include "save/save_sections.h"

namespace tova {
namespace {

// Carries the script's side of a save, in either direction, through the same stream calls: history
// lines, Tips, music and BGV tracks, the dynamic strings and the host checkpoint. What is read is
// held to fixed counts, ranges and text lengths, and a value outside them fails with an error
// naming the section. Some limits choose their error text by direction, since a text too long to
// write is a different failure from a damaged save. Call order is file order throughout.
constexpr std::string_view kInvalidHost = "invalid host checkpoint";

// A text that the writer will not cut fails with an error that says which.
Limit text_limit(const SaveStream& io, size_t bytes, std::string_view writing_error) {
  return io.reading() ? blob_limit(bytes) : Limit{bytes, writing_error};
}

void transfer_tip_record(SaveStream& io, TipRecord& record) {
  io.fields(record.words);
  io.strict_flag<u8>(record.wrap, "invalid Tips wrap flag");
  for (std::string* text : {&record.text_1, &record.text_2, &record.text_3})
    io.text(*text, text_limit(io, 8192, "Tips string too long"), "invalid UTF-8 in Tips string");
}

// The kind is stored plus one, so that 0 can mean no wait.
void transfer_wait(SaveStream& io, std::optional<WaitRequest>& wait) {
  // A kind whose value is 2 is stored as 3 and read back as 2. The check below allows nothing
  // above TextReveal's code, so the cast back stays within the known kinds.
  i32 code = wait ? static_cast<i32>(wait->kind) + 1 : 0;
  // A click's payload is dropped and goes out as 0. The word is transferred even when there is no
  // wait, so the record keeps its length.
  u32 value = wait && wait->kind != WaitKind::Click ? wait->payload : 0;
  io.widened(code, 0, static_cast<i32>(WaitKind::TextReveal) + 1, kInvalidHost);
  io.fields(value);
  if (code != 0) wait = WaitRequest{static_cast<WaitKind>(code - 1), value};
}

}  // namespace

void transfer_history_strings(SaveStream& io, std::vector<std::optional<HistoryStrings>>& strings,
                              size_t record_count) {
  io.constant(static_cast<u32>(record_count), "history string count mismatch");
  // The caller's record count decides the size, so that line i belongs to record i. Entries added
  // here are empty and are written as absent.
  strings.resize(record_count);
  for (std::optional<HistoryStrings>& line : strings) {
    // An absent line is its flag alone, with no texts behind it.
    if (!io.presence<u8>(line, "invalid history presence flag")) continue;
    for (std::string* text : {&line->name, &line->voice, &line->body})
      io.text(*text, text_limit(io, 16384, "history string too long"));
  }
}

void transfer_tips(SaveStream& io, TipsState& tips) {
  io.constant(std::array{'T', 'I', 'P', '1'}, "bad Tips save magic");
  io.widened(tips.cursor, 0, TipsState::kRecords - 1,
             io.reading() ? "invalid Tips record cursor" : "invalid Tips control state");
  io.fields(tips.interaction_point, tips.completion_point);
  io.widened(tips.mode, 0, UINT16_MAX, "invalid Tips mode");
  for (bool* flag : {&tips.line_open, &tips.custom_colors, &tips.paused})
    io.strict_flag<u8>(*flag, "invalid Tips flag");
  io.fields(tips.normal_color, tips.active_color);
  // The number of records is fixed, and a save that states another is refused before the records
  // are read.
  io.constant(u32{TipsState::kRecords}, "invalid Tips record count");
  for (TipRecord& record : tips.records) transfer_tip_record(io, record);
}

void transfer_bgm_tracks(SaveStream& io, std::vector<SavedBgmTrack>& tracks) {
  io.list(tracks, {kMaxBgmTracks, "save bgm track list is too large"}, [&](SavedBgmTrack& track) {
    io.fields(track.channel);
    io.lossy_text(track.name, kMaxSavedNameBytes);
    io.flags<u8>(track.loops);
    io.fields(track.range_start, track.range_end);
  });
}

void transfer_bgv_tracks(SaveStream& io, std::vector<SavedBgvTrack>& tracks) {
  constexpr std::string_view kInvalid = "invalid BGV track";
  constexpr u8 kLoops = 1;
  constexpr u8 kPaused = 2;
  // One bit per lane, which also sets the most tracks there can be: eight, in lanes 0 to 7.
  std::bitset<8> taken;
  io.list(tracks, {taken.size(), "too many BGV tracks"}, [&](SavedBgvTrack& track) {
    // Looping and paused together make 3. The byte is taken apart again after the transfer, and a
    // value of 4 or more fails the check below.
    u8 flags = (track.loops ? kLoops : 0) | (track.paused ? kPaused : 0);
    io.fields(track.lane);
    io.text(track.name, text_limit(io, kMaxSavedNameBytes, kInvalid));
    io.fields(flags);
    io.value_or(track.remaining_ms, -1);
    track.loops = flags & kLoops;
    track.paused = flags & kPaused;

    // The range is tested before the bit is looked up, as the lane may come straight from a file.
    // A second track in a taken lane is refused.
    const bool lane_free = track.lane < taken.size() && !taken[track.lane];
    // No remaining time counts as 0 and passes. As -1 is read as none, only values such as -5 are
    // caught here.
    io.require(lane_free && flags <= (kLoops | kPaused) && track.remaining_ms.value_or(0) >= 0,
               kInvalid);
    if (lane_free) taken[track.lane] = true;
  });
}

void transfer_string_bank(SaveStream& io, SavedStringBank& bank) {
  constexpr std::string_view kTooLarge = "dynamic string bank exceeds save limit";
  const Limit strings{StringBank::kMaxStrings,
                      io.reading() ? "too many dynamic strings" : kTooLarge};
  size_t total_bytes = 0;
  io.fields(bank.counter);
  io.list(bank.strings, strings, [&](std::string& text) {
    io.text(text, text_limit(io, StringBank::kMaxStringBytes, kTooLarge));
    total_bytes += text.size();
    // Strings that each fit their own limit can still exceed the total together, so the sum is
    // checked after each one.
    io.require(total_bytes <= StringBank::kMaxTotalBytes, kTooLarge);
  });
}

void transfer_host_checkpoint(SaveStream& io, HostCheckpoint& checkpoint) {
  io.fields(checkpoint.lead);
  transfer_wait(io, checkpoint.wait);
  io.fields(checkpoint.words);
  io.value_or(checkpoint.option_word, 0xFFFFFFFF);
  for (Words& list : checkpoint.lists) io.sequence(list, kWordVector);
  io.map(checkpoint.flags, {4096, kInvalidHost}, [&](u32& key, bool& flag) {
    io.fields(key);
    io.flags<u32>(flag);
  });
  transfer_wait(io, checkpoint.pending_wait);
  // These words exist in the file only behind a pending wait, so the wait has to be transferred
  // first.
  if (checkpoint.pending_wait) io.fields(checkpoint.pending_words);

  // Flags and words alternate in the file: one flag, four words, two flags, two words. Grouping
  // them by type would change the layout.
  auto& flags = checkpoint.tail_flags;
  auto& words = checkpoint.tail_words;
  io.flags<u32>(flags[0]);
  io.fields(words[0], words[1], words[2], words[3]);
  io.flags<u32>(flags[1], flags[2]);
  io.fields(words[4], words[5]);
}

}  // namespace tova
