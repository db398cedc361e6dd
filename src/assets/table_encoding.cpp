#include "assets/table_encoding.h"

#include <algorithm>
#include <optional>

#include "base/byte_io.h"
#include "base/text_encoding.h"
#include "base/utf8.h"

namespace tova {
namespace {

bool has_utf16_mark(ByteSpan table) { return as_chars(table).starts_with("\xFF\xFE"); }

// Reads the table as entries of an id and a text of `Unit`s ending in 0, and hands each to `visit`,
// the text without its end. False when the last entry does not end with the table.
template <typename Unit, typename Visit>
bool for_each_entry(ByteSpan table, Visit visit) {
  ByteReader reader(table);
  reader.skip(kTableHeaderBytes);
  while (reader.remaining() > 0) {
    const u32 id = reader.read<u32>();
    const size_t start = reader.position();
    while (reader.read<Unit>() != 0) continue;
    if (reader.failed()) return false;
    visit(id, table.subspan(start, reader.position() - start - sizeof(Unit)));
  }
  return !reader.failed();
}

// How many ids follow their predecessor by one, or nothing when the table does not read so.
template <typename Unit>
std::optional<size_t> count_consecutive_ids(ByteSpan table) {
  size_t count = 0;
  std::optional<u32> previous;
  const bool whole = for_each_entry<Unit>(table, [&](u32 id, ByteSpan) {
    if (previous == id - 1) ++count;
    previous = id;
  });
  return whole ? std::optional(count) : std::nullopt;
}

bool has_kana(std::string_view text) {
  while (!text.empty()) {
    const char32_t character = pop_character(text);
    const bool hiragana = character >= U'\u3041' && character <= U'\u3096';
    const bool katakana = character >= U'\u30A1' && character <= U'\u30FA';
    if (hiragana || katakana) return true;
  }
  return false;
}

}  // namespace

bool is_utf16_text_table(ByteSpan text_dat) {
  // A reading that does not fit is less than any that does.
  return has_utf16_mark(text_dat) ||
         count_consecutive_ids<u16>(text_dat) > count_consecutive_ids<u8>(text_dat);
}

bool holds_japanese(ByteSpan text_dat) {
  constexpr size_t kTextsToRead = 512;  // tell as well as all of a large table, and cost little
  size_t japanese = 0;
  size_t other = 0;
  for_each_entry<u8>(text_dat, [&](u32, ByteSpan text) {
    if (japanese + other == kTextsToRead) return;
    if (std::ranges::all_of(text, [](u8 byte) { return byte < 0x80; })) return;
    const auto decoded = decode_text(TextEncoding::ShiftJis, text);
    ++(decoded && has_kana(*decoded) ? japanese : other);
  });
  return japanese > other;
}

bool is_utf16_file_table(ByteSpan file_dat) {
  if (has_utf16_mark(file_dat)) return true;
  i64 votes = 0;
  for (size_t at = kTableHeaderBytes; at + 3 <= file_dat.size(); at += kFileRecordBytes) {
    if (file_dat[at] == 0) continue;
    if (file_dat[at + 1] != 0) {
      --votes;
    } else if (file_dat[at + 2] != 0) {
      ++votes;
    }
  }
  return votes > 0;
}

}  // namespace tova
