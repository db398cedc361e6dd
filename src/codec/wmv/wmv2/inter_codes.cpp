/*
 * Builds the prefix codes for macroblock types and motion vectors from lists handed in by the
 * caller, and stops at the first list that fails.
 */
#include "codec/wmv/wmv2/inter_codes.h"

namespace tova::wmv::wmv2 {
namespace {

// Codes are handed out in list order from a counter aligned to 32 bits: lengths 1, 2, 2 give 0,
// 10, 11. Entries of length 0 take no code. The counter has 64 bits because a complete code brings
// it to 2^32.
Result<PrefixCode> build_canonical_code(std::span<const MvCode> list) {
  std::vector<Codeword> codewords;
  u64 next = 0;
  for (const auto& [length, symbol] : list) {
    if (length == 0) continue;
    if (length > 32) return fail("a vector code of {} bits is too long", length);
    codewords.push_back({static_cast<u32>(next >> (32 - length)), length, symbol});
    next += u64{1} << (32 - length);
  }
  return PrefixCode::build(codewords, 9);
}

}  // namespace

Result<InterCodes> InterCodes::build(const std::array<CodeList, 3>& mb_types,
                                     const std::array<std::span<const MvCode>, 2>& mvs) {
  InterCodes codes;
  for (const auto list : mb_types)
    codes.mb_type_trees.push_back(TOVA_TRY(build_indexed_code(list)));
  for (const auto list : mvs) codes.mv_trees.push_back(TOVA_TRY(build_canonical_code(list)));
  return codes;
}

}  // namespace tova::wmv::wmv2
