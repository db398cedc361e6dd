// The variable-length codes of VC-1, as SMPTE 421M lists them. WMV2 shares those of intra patterns,
// DC differentials and the first six AC coding sets. A code's symbol is its index in its list.
#pragma once

#include <algorithm>
#include <array>
#include <numeric>

#include "base/types.h"

namespace tova::wmv {

struct Code {
  u32 bits;
  u8 length;
};

using CodeList = std::span<const Code>;

// The codes stand for run 0 with levels 1, 2, ..., then run 1, and so on; then the same again for
// the last coefficient of a block; then the escape.
struct AcCodeList {
  CodeList codes;
  ByteSpan levels;  // the largest level of each run
  ByteSpan last_levels;

  constexpr bool has_a_code_for_each_pair() const {
    return std::accumulate(levels.begin(), levels.end(), size_t{0}) +
               std::accumulate(last_levels.begin(), last_levels.end(), size_t{0}) ==
           codes.size() - 1;
  }
};

extern const std::array<CodeList, 4> kDcLists;
extern const std::array<AcCodeList, 8> kAcLists;
extern const CodeList kIntraCbpcyList;
extern const std::array<CodeList, 4> kInterCbpcyLists;
extern const std::array<CodeList, 4> kMvdataLists;
extern const std::array<CodeList, 3> kTtmbLists;
extern const std::array<CodeList, 3> kTtblkLists;
extern const std::array<CodeList, 3> kSubblkpatLists;
extern const CodeList kImodeList;
extern const CodeList kNorm2List;
extern const CodeList kNorm6List;

// Whether there are `count` codes, none of which begins another.
constexpr bool is_prefix_free(CodeList list, size_t count) {
  const Code* const end = list.data() + list.size();
  for (const Code* a = list.data(); a != end; ++a) {
    for (const Code* b = a + 1; b != end; ++b) {
      const int longer = a->length - b->length;
      if (longer > 0 ? a->bits >> longer == b->bits : b->bits >> -longer == a->bits) return false;
    }
  }
  return list.size() == count;
}

// The same, and any bits begin one of them.
constexpr bool is_complete(CodeList list, size_t count) {
  u64 space = 0;
  for (const Code& code : list) space += u64{1} << (32 - code.length);
  return space == u64{1} << 32 && is_prefix_free(list, count);
}

}  // namespace tova::wmv
