// A variable-length code as nested lookup tables: short codes take one lookup, longer ones follow a
// link to a table for their remaining bits. All the sound and video decoders read through it.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "base/bit_reader.h"
#include "base/result.h"
#include "base/types.h"

namespace tova {

struct Codeword {
  u32 bits = 0;   // in the low `length` bits
  u8 length = 0;  // 1 to 32
  i32 symbol = 0;
};

class PrefixCode {
 public:
  // Fails when a codeword does not fit its length or is a prefix of another. The code need not be
  // complete. `root_bits` (1 to 16) is the width of the first lookup.
  static Result<PrefixCode> build(std::span<const Codeword> codewords, unsigned root_bits);

  // The next symbol, or `invalid`, with nothing consumed, when the bits begin no codeword.
  i32 read_or(BitReader& bits, i32 invalid) const {
    u64 window = bits.window();
    unsigned width = root_bits_;
    unsigned consumed = 0;
    Entry entry = entries_[window >> (64 - width)];
    while (entry.length < 0) {
      window <<= width;
      consumed += width;
      width = static_cast<unsigned>(-entry.length);
      entry = entries_[static_cast<size_t>(entry.value) + (window >> (64 - width))];
    }
    if (entry.length == 0) [[unlikely]]
      return invalid;
    bits.skip(consumed + static_cast<unsigned>(entry.length));
    return entry.value;
  }

  std::optional<i32> read(BitReader& bits) const {
    const size_t start = bits.position();
    const i32 symbol = read_or(bits, 0);
    return bits.position() == start ? std::nullopt : std::optional(symbol);
  }

 private:
  // A positive length is a symbol and the bits it takes in this table; a negative one is the start
  // and width of the next table; 0 is no codeword.
  struct Entry {
    i32 value = 0;
    i32 length = 0;
  };

  explicit PrefixCode(unsigned root_bits) : root_bits_(root_bits) {}
  bool add_table(std::span<const Codeword> codewords, unsigned width);

  std::vector<Entry> entries_;
  unsigned root_bits_;
};

// Whether the codewords use up the whole code space, so that any bits begin one of them.
constexpr bool is_complete_code(std::span<const Codeword> codewords) {
  u64 space = 0;
  for (const Codeword& codeword : codewords) space += u64{1} << (32 - codeword.length);
  return space == u64{1} << 32;
}

}  // namespace tova
