/*
 * Turns a script's 32-bit string operand into text. The empty marker and bank handles are settled
 * first; what remains is looked up in the two data tables, where the same number may be read as an
 * entry, a bare offset or a record index. The resolvers try these readings in a fixed order and
 * the first that succeeds wins, so reordering them changes which text a script gets. The readers
 * charge the bytes they scan and the text they produce to the work budget, when there is one.
 */
#include "script/string_operands.h"

#include <algorithm>

#include "base/ascii.h"

namespace tova {
namespace {

using MaybeText = std::optional<std::string>;

constexpr u32 kNotAnOffsetBit = 0x80000000;
constexpr u64 kEntryIdBytes = 4;  // a Text.dat entry begins with its line id

// What reading a text costs: the bytes that it runs over, and those of the text that it gives.
void charge(WorkBudget* work, size_t read, const MaybeText& text) {
  // A 10-byte scan that yields 10 bytes of text costs 20; one that fails to decode still costs its
  // 10.
  if (work != nullptr) work->charge(u64{read} + (text ? text->size() : 0));
}

MaybeText read_code_page_text(ByteSpan table, u64 offset, TextEncoding encoding, WorkBudget* work) {
  if (offset >= table.size()) return std::nullopt;
  const std::string_view bytes = until_nul(as_chars(table.subspan(offset)));
  auto text = decode_text(encoding, as_byte_span(bytes));
  MaybeText read = text ? MaybeText(std::move(*text)) : std::nullopt;
  charge(work, bytes.size(), read);
  return read;
}

MaybeText read_text_record(ByteSpan table, u64 offset, WorkBudget* work) {
  if (offset >= table.size()) return std::nullopt;
  const ByteSpan units = table.subspan(offset);
  // Steps by whole UTF-16 units and stops only where both bytes are zero, so the pair 41 00 does
  // not end the text. An odd last byte is left out.
  size_t length = 0;
  while (length + 2 <= units.size() && (units[length] | units[length + 1]) != 0) length += 2;
  MaybeText read = decode_utf16_lossy(units.first(length));
  charge(work, length, read);
  return read;
}

MaybeText read_text_entry(const CoreAssets& assets, u64 offset, TextLanguage language,
                          WorkBudget* work) {
  if (!assets.text_utf16) {
    return read_code_page_text(assets.text_dat, offset + kEntryIdBytes, assets.encoding, work);
  }
  // Only UTF-16 tables carry language variants.
  const MaybeText text = read_text_record(assets.text_dat, offset + kEntryIdBytes, work);
  return text ? MaybeText(pick_language_variant(*text, language)) : std::nullopt;
}

MaybeText read_file_record(const CoreAssets& assets, u64 index, WorkBudget* work) {
  // The value is a record number here, not a byte offset: with a start of 8 and records of 32
  // bytes, index 3 reads at 104.
  const u64 offset = assets.file_record_start + index * assets.file_record_size;
  return assets.file_names_utf16
             ? read_text_record(assets.file_dat, offset, work)
             : read_code_page_text(assets.file_dat, offset, assets.encoding, work);
}

u64 skip_padding(ByteSpan table, u64 offset) {
  // Passes over at most four zero bytes. An offset beyond the table comes back unchanged, and the
  // reader then rejects it.
  const u64 end = std::min<u64>(offset + 4, table.size());
  while (offset < end && table[offset] == 0) ++offset;
  return offset;
}

// The empty marker needs a test of its own, as it has neither of the two bits set.
constexpr bool is_table_offset(u32 value) {
  return value != kEmptyString && (value & (kBankHandleBit | kNotAnOffsetBit)) == 0;
}

MaybeText resolve_outside_tables(const StringBank& bank, u32 value, WorkBudget* work) {
  if (value == kEmptyString) return "";
  const std::string* const text = bank.find(value);
  MaybeText read = text != nullptr ? MaybeText(*text) : std::nullopt;
  charge(work, 0, read);
  return read;
}

}  // namespace

MaybeText StringOperands::resolve_string(u32 value) const {
  if (!is_table_offset(value)) return resolve_outside_tables(bank, value, work);
  if (auto text = read_text_entry(assets, value, language, work)) return text;
  if (auto text = read_code_page_text(assets.text_dat, value, assets.encoding, work)) return text;
  return read_code_page_text(assets.file_dat, value, assets.encoding, work);
}

MaybeText StringOperands::resolve_resource_name(u32 value) const {
  // Text from the bank is returned as it stands; the name check below applies to table readings
  // alone.
  if (!is_table_offset(value)) return resolve_outside_tables(bank, value, work);
  MaybeText name;
  const auto accept = [&name](MaybeText candidate) {
    if (candidate && is_valid_resource_name(*candidate)) name = std::move(candidate);
    return name.has_value();
  };
  const ByteSpan files = assets.file_dat;
  // Any of these offsets can land on unrelated bytes, so a reading counts only if it looks like a
  // name. The chain stops at the first that does, and later readings cost nothing.
  if (accept(read_file_record(assets, value, work)) ||
      accept(read_code_page_text(files, skip_padding(files, value), assets.encoding, work)) ||
      accept(read_code_page_text(files, value + kEntryIdBytes, assets.encoding, work)) ||
      accept(read_text_entry(assets, value, language, work)) ||
      accept(read_code_page_text(assets.text_dat, value, assets.encoding, work))) {
    return name;
  }
  return std::nullopt;
}

MaybeText StringOperands::resolve_string_or_name(u32 value) const {
  // Text wins even when it would not pass as a name; the name readings run only when there is no
  // text at all.
  if (auto text = resolve_string(value)) return text;
  return resolve_resource_name(value);
}

std::string_view pick_language_variant(std::string_view text, TextLanguage language) {
  constexpr std::string_view kSeparator = "\u203B";
  std::string_view rest = text;
  for (int passed = 0; passed < static_cast<int>(language); ++passed) {
    const size_t separator = rest.find(kSeparator);
    if (separator == std::string_view::npos) return text;
    rest.remove_prefix(separator + kSeparator.size());
  }
  return rest.substr(0, rest.find(kSeparator));
}

bool is_valid_resource_name(std::string_view text) {
  const auto allowed = [](char c) {
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '#' || c == '-' || c == '.' || c == '_';
  };
  return !text.empty() && std::ranges::all_of(text, allowed) &&
         text.find("__3I") == std::string_view::npos;
}

}  // namespace tova
