/*
 * Builds one constant set of decoding tables from the static code lists. Each list becomes a
 * prefix code for codewords of any length, and the motion and coefficient lists also become direct
 * tables indexed by the next ten bits. Each of the two coefficient lists is joined with the shared
 * codewords before either kind is built from it.
 */
#include "codec/mpeg/code_tables.h"

#include <algorithm>

namespace tova::mpeg {
namespace {

PrefixCode table(std::span<const Codeword> codewords, unsigned root_bits) {
  return PrefixCode::build(codewords, root_bits).value();
}

std::vector<Codeword> coefficient_codes(std::span<const Codeword> own) {
  std::vector<Codeword> codewords(own.begin(), own.end());
  for (const Codeword& shared : kSharedCoefficientCodes) codewords.push_back(shared);
  return codewords;
}

// `unsigned_symbol` is the one that no sign follows.
ShortCodes short_codes(std::span<const Codeword> codewords, i32 unsigned_symbol) {
  ShortCodes shorts{};
  const auto fill = [&shorts](u32 bits, unsigned length, ShortCode entry) {
    if (length > kShortCodeBits) return;
    // Every index that starts with the code must find it, whatever bits follow. Codeword 011 with
    // sign 0 has length 4, so spare is 6 and the 64 entries from 384 are filled; with sign 1 they
    // start at 448.
    const unsigned spare = kShortCodeBits - length;
    entry.length = static_cast<u8>(length);
    std::fill_n(&shorts[bits << spare], size_t{1} << spare, entry);
  };
  for (const Codeword& codeword : codewords) {
    if (codeword.symbol == unsigned_symbol) {
      fill(codeword.bits, codeword.length, {});
      continue;
    }
    // Negative symbols get no entry, so their bits keep length 0 and are left to the prefix code.
    if (codeword.symbol < 0) continue;
    for (const bool negative : {false, true}) {
      fill(codeword.bits << 1 | negative, codeword.length + 1U,
           {.run = static_cast<u8>(codeword.symbol >> 8),
            .level = static_cast<u8>(codeword.symbol & 0xFF),
            .negative = negative});
    }
  }
  return shorts;
}

}  // namespace

const CodeTables& code_tables() {
  static const CodeTables tables{
      .address = table(kAddressCodes, 9),
      .macroblock_type = {table(kITypeCodes, 2), table(kPTypeCodes, 6), table(kBTypeCodes, 6)},
      .pattern = table(kPatternCodes, 9),
      .motion = table(kMotionCodes, 8),
      .short_motion = short_codes(kMotionCodes, 0),
      .dc_size = {table(kLumaDcSizeCodes, 9), table(kChromaDcSizeCodes, 9)},
      .coefficients = {table(coefficient_codes(kCoefficientCodesZero), 9),
                       table(coefficient_codes(kCoefficientCodesOne), 9)},
      .short_coefficients = {short_codes(coefficient_codes(kCoefficientCodesZero), kEndOfBlock),
                             short_codes(coefficient_codes(kCoefficientCodesOne), kEndOfBlock)},
  };
  return tables;
}

}  // namespace tova::mpeg
