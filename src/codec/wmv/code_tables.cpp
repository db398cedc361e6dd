/*
 * Code lists become prefix-code tables here, built together on the first call of `code_tables` and
 * shared from then on. In most lists a code's symbol is its index; the AC lists instead get
 * symbols that pack last flag, run and level, along with tables of the largest level per run and
 * largest run per level, from which escaped coefficients are worked out.
 */
#include "codec/wmv/code_tables.h"

#include <tuple>

namespace tova::wmv {
namespace {

constexpr unsigned kRootBits = 9;

// Our own lists are checked at compile time, so they always build.
PrefixCode table_of(CodeList list) { return *build_indexed_code(list); }
AcCodingSet table_of(const AcCodeList& list) { return AcCodingSet(list); }

// Table i comes from list i, and the overload of `table_of` that fits the list decides the element
// type.
template <typename List, size_t N>
auto tables_of(const std::array<List, N>& lists) {
  return std::apply([](const auto&... list) { return std::array{table_of(list)...}; }, lists);
}

PrefixCode build_ac_code(const AcCodeList& list) {
  std::vector<Codeword> codewords;
  const auto add = [&](i32 symbol) {
    // Codes are matched to pairs by position alone, so the loops below must follow the order of
    // the list, with the escape at its end.
    const Code& code = list.codes[codewords.size()];
    codewords.push_back({code.bits, code.length, symbol});
  };
  for (const int last : {0, 1}) {
    const ByteSpan levels = last ? list.last_levels : list.levels;
    for (int run = 0; run < std::ssize(levels); ++run) {
      // Last 1, run 2 and level 3 pack into 0x10203. Level fits its 8 bits because `levels` holds
      // bytes.
      for (int level = 1; level <= levels[run]; ++level) add(last << 16 | run << 8 | level);
    }
  }
  add(AcCodingSet::kEscape);
  return *PrefixCode::build(codewords, kRootBits);
}

}  // namespace

AcCodingSet::AcCodingSet(const AcCodeList& list) : code_(build_ac_code(list)) {
  for (const int last : {0, 1}) {
    const ByteSpan levels = last ? list.last_levels : list.levels;
    for (size_t run = 0; run < levels.size(); ++run) {
      delta_level_[last][run] = levels[run];
      // Later runs overwrite earlier ones, which leaves the largest run that has each level.
      // Levels {3, 1} first set levels 1 to 3 to run 0, and then level 1 to run 1.
      std::fill_n(&delta_run_[last][1], levels[run], static_cast<u8>(run));
    }
  }
}

// Shifts the level past those that have a code for this run: with a largest level of 3, a level of
// 1 becomes 4.
AcSymbol AcCodingSet::beyond_levels(AcSymbol symbol) const {
  symbol.level += delta_level_[symbol.last][symbol.run];
  return symbol;
}

// The extra 1 is there because runs count from 0: if level 1 has codes up to run 1, run 0 becomes
// 2, the first without one.
AcSymbol AcCodingSet::beyond_runs(AcSymbol symbol) const {
  symbol.run += delta_run_[symbol.last][symbol.level] + 1;
  return symbol;
}

const CodeTables& code_tables() {
  static const CodeTables tables = {
      .i_cbpcy_tree = table_of(kIntraCbpcyList),
      .dc_trees = tables_of(kDcLists),
      .ac_coding_sets = tables_of(kAcLists),
      .p_cbpcy_tables = tables_of(kInterCbpcyLists),
      .mvdata_tables = tables_of(kMvdataLists),
      .ttmb_tables = tables_of(kTtmbLists),
      .ttblk_tables = tables_of(kTtblkLists),
      .subblkpat_tables = tables_of(kSubblkpatLists),
      .imode = table_of(kImodeList),
      .norm2 = table_of(kNorm2List),
      .norm6 = table_of(kNorm6List),
  };
  return tables;
}

Result<PrefixCode> build_indexed_code(CodeList list) {
  std::vector<Codeword> codewords;
  for (i32 i = 0; i < std::ssize(list); ++i) {
    // A length of 0 marks an index without a code; it is skipped, and the later symbols keep their
    // own indices.
    if (list[i].length != 0) codewords.push_back({list[i].bits, list[i].length, i});
  }
  return PrefixCode::build(codewords, kRootBits);
}

}  // namespace tova::wmv
