// Codes that stand in for the absent WMA ones, so that tests, benchmarks and fuzzers reach all of
// the decoders. They are our own invention and decode no real file.
#pragma once

#include <initializer_list>

#include "codec/wma/pro/code_tables.h"
#include "codec/wma/v12/code_tables.h"

namespace tova::test {

// The codeword of a symbol is its place in the list, in `width` bits.
inline WmaVlc fixed_width_code(u8 width, std::initializer_list<i32> symbols) {
  std::vector<SymbolLength> entries;
  for (const i32 symbol : symbols) entries.push_back({symbol, width});
  return WmaVlc::build_canonical(entries).value();
}

// 000 escape, 001 end, 010 to 101 level 1 after 0 to 3 zeros, 110 and 111 level 2 after 0 or 1. The
// side channel's code has escape and end the other way round.
inline const wma12::CodeTables& stand_in_wma12_tables() {
  static const wma12::CodeTables tables = [] {
    constexpr u16 kRunsPerLevel[] = {4, 2};
    wma12::CodeTables made = wma12::built_in_tables();
    for (auto& [main, side] : made.spectral) {
      main = {fixed_width_code(3, {0, 1, 2, 3, 4, 5, 6, 7}), run_levels_by_symbol(kRunsPerLevel)};
      side = {fixed_width_code(3, {1, 0, 2, 3, 4, 5, 6, 7}), main.run_levels};
    }
    return made;
  }();
  return tables;
}

inline const wmapro::CodeTables& stand_in_wma_pro_tables() {
  static const wmapro::CodeTables tables{
      .scale_factor = fixed_width_code(2, {0, -10, 10}),
      .scale_factor_run_level = fixed_width_code(2, {0, 1, 4}),
      .coefficient = {fixed_width_code(2, {0, 1, 5, 271}), fixed_width_code(2, {0, 1, 103, 244})},
      .vector4 = fixed_width_code(2, {-1, 0x0000, 0x1203}),
      .vector2 = fixed_width_code(1, {-1, 0x45}),
      .vector1 = fixed_width_code(2, {0, 7, 100})};
  return tables;
}

}  // namespace tova::test
