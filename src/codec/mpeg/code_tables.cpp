#include "codec/mpeg/code_tables.h"

namespace tova::mpeg {
namespace {

PrefixCode table(std::span<const Codeword> codewords, unsigned root_bits) {
  return PrefixCode::build(codewords, root_bits).value();
}

PrefixCode coefficient_table(std::span<const Codeword> own) {
  std::vector<Codeword> codewords(own.begin(), own.end());
  for (const Codeword& shared : kSharedCoefficientCodes) codewords.push_back(shared);
  return table(codewords, 9);
}

}  // namespace

const CodeTables& code_tables() {
  static const CodeTables tables{
      .address = table(kAddressCodes, 9),
      .macroblock_type = {table(kITypeCodes, 2), table(kPTypeCodes, 6), table(kBTypeCodes, 6)},
      .pattern = table(kPatternCodes, 9),
      .motion = table(kMotionCodes, 8),
      .dc_size = {table(kLumaDcSizeCodes, 9), table(kChromaDcSizeCodes, 9)},
      .coefficients = {coefficient_table(kCoefficientCodesZero),
                       coefficient_table(kCoefficientCodesOne)},
  };
  return tables;
}

}  // namespace tova::mpeg
