/*
 * Builds the tables that read_or walks, all in one vector. build checks each codeword, then
 * add_table appends a table and calls itself for the codewords longer than its width.
 */
#include "base/prefix_code.h"

#include <algorithm>
#include <map>

namespace tova {

Result<PrefixCode> PrefixCode::build(std::span<const Codeword> codewords, unsigned root_bits) {
  for (const Codeword& codeword : codewords) {
    // Widened to 64 bits, as shifting a u32 by a length of 32 is undefined.
    if (codeword.length < 1 || codeword.length > 32 || u64{codeword.bits} >> codeword.length != 0) {
      return fail("the codeword of symbol {} does not fit its length", codeword.symbol);
    }
  }
  PrefixCode code(root_bits);
  if (!code.add_table(codewords, root_bits)) return fail("one codeword is a prefix of another");
  return code;
}

bool PrefixCode::add_table(std::span<const Codeword> codewords, unsigned width) {
  const size_t table = entries_.size();
  entries_.resize(table + (size_t{1} << width));

  std::map<u32, std::vector<Codeword>> tails_by_head;
  for (const auto& [bits, length, symbol] : codewords) {
    if (length > width) {
      const auto rest = static_cast<u8>(length - width);
      tails_by_head[bits >> rest].push_back({bits & ((1U << rest) - 1), rest, symbol});
      continue;
    }
    // A short codeword fills every index that it begins: in a table of width 3, 10 takes entries 4
    // and 5.
    const unsigned spare = width - length;
    for (Entry& entry : std::span(entries_).subspan(table + (bits << spare), size_t{1} << spare)) {
      if (entry.length != 0) return false;
      entry = {symbol, length};
    }
  }

  for (const auto& [head, tails] : tails_by_head) {
    if (entries_[table + head].length != 0) return false;
    const unsigned longest = std::ranges::max(tails, {}, &Codeword::length).length;
    const unsigned next_width = std::min(longest, root_bits_);
    // The link is set first, while size() is still where the next table will start.
    entries_[table + head] = {static_cast<i32>(entries_.size()), -static_cast<i32>(next_width)};
    if (!add_table(tails, next_width)) return false;
  }
  return true;
}

}  // namespace tova
