#include "assets/table_encoding.h"

#include <optional>

#include "base/byte_io.h"

namespace tova {
namespace {

bool has_utf16_mark(ByteSpan table) { return as_chars(table).starts_with("\xFF\xFE"); }

// Reads the table as entries of an id and a text of `Unit`s ending in 0. Gives how many ids follow
// their predecessor by one, or nothing when the last entry does not end with the table.
template <typename Unit>
std::optional<size_t> count_consecutive_ids(ByteSpan table) {
  ByteReader reader(table);
  reader.skip(kTableHeaderBytes);
  size_t count = 0;
  for (std::optional<u32> previous; reader.remaining() > 0;) {
    const u32 id = reader.read<u32>();
    if (previous == id - 1) ++count;
    previous = id;
    while (reader.read<Unit>() != 0) continue;
  }
  return reader.failed() ? std::nullopt : std::optional(count);
}

}  // namespace

bool is_utf16_text_table(ByteSpan text_dat) {
  // A reading that does not fit is less than any that does.
  return has_utf16_mark(text_dat) ||
         count_consecutive_ids<u16>(text_dat) > count_consecutive_ids<u8>(text_dat);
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
