// The code lists made ready for reading. They are built once per process and never change.
#pragma once

#include "base/prefix_code.h"
#include "codec/wmv/code_lists.h"

namespace tova::wmv {

inline constexpr i32 kDcEscape = 119;

// A coefficient after `run` zeros.
struct AcSymbol {
  i32 run = 0;
  i32 level = 0;
  bool last = false;
};

class AcCodingSet {
 public:
  explicit AcCodingSet(const AcCodeList& list);

  // The code's symbols are the escape, or positive numbers for `unpack`.
  static constexpr i32 kEscape = 0;
  const PrefixCode& code() const { return code_; }
  static AcSymbol unpack(i32 symbol) {
    return {symbol >> 8 & 0xFF, symbol & 0xFF, symbol > 0xFFFF};
  }

  // The first two escape modes count on from the largest level, or run, that has a code.
  AcSymbol beyond_levels(AcSymbol symbol) const;
  AcSymbol beyond_runs(AcSymbol symbol) const;

 private:
  PrefixCode code_;
  std::array<std::array<u8, 64>, 2> delta_level_{};  // by last and run
  std::array<std::array<u8, 64>, 2> delta_run_{};    // by last and level
};

struct CodeTables {
  PrefixCode i_cbpcy_tree;
  std::array<PrefixCode, 4> dc_trees;  // twice the selector, plus 1 for chroma
  std::array<AcCodingSet, 8> ac_coding_sets;
  std::array<PrefixCode, 4> p_cbpcy_tables;
  std::array<PrefixCode, 4> mvdata_tables;
  std::array<PrefixCode, 3> ttmb_tables;
  std::array<PrefixCode, 3> ttblk_tables;
  std::array<PrefixCode, 3> subblkpat_tables;
  PrefixCode imode;
  PrefixCode norm2;
  PrefixCode norm6;
};

const CodeTables& code_tables();

// The symbols are the indices. Codes of length 0 are left out.
Result<PrefixCode> build_indexed_code(CodeList list);

}  // namespace tova::wmv
