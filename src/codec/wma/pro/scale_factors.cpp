/*
 * Keeps a channel's scale factors from one subframe to the next. read first maps the last saved
 * set onto the current bands, then either corrects it, reads a fresh set outright if none is
 * saved, or leaves it as mapped. The step size comes with a fresh set and stays in force through
 * later corrections.
 */
#include "codec/wma/pro/scale_factors.h"

#include <algorithm>

namespace tova::wmapro {

WmvResult<> ScaleFactors::read(BitReader& bits, const CodeTables& tables, const Layout& layout,
                               u32 size_index, bool first_subframe) {
  const BlockLayout& block = layout.blocks[size_index];
  const size_t count = block.band_count();
  for (size_t band = 0; saved_size_index_ && band < count; ++band) {
    factors_[band] = saved_factors_[block.band_map[*saved_size_index_][band]];
  }
  if (first_subframe || bits.read_flag()) {
    TOVA_TRY(saved_size_index_ ? read_corrections(bits, tables.scale_factor_run_level, count)
                               : read_outright(bits, tables.scale_factor, count));
    // Just the sets that were read are saved, along with their block size, so a mapped set is not
    // mapped a second time.
    saved_factors_ = factors_;
    saved_size_index_ = size_index;
  }
  max_factor_ = std::ranges::max(std::span(factors_).first(count));
  return {};
}

WmvResult<> ScaleFactors::read_outright(BitReader& bits, const WmaVlc& code, size_t band_count) {
  TOVA_TRY(code.require("WMA Pro scale-factor"));
  factor_step_ = static_cast<i32>(bits.read(2)) + 1;
  // Steps 1 to 4 start at 45, 22, 15 and 11. Codes are differences, so -3 and 2 after 45 give 42
  // and 44.
  i32 value = 45 / factor_step_;
  for (size_t band = 0; band < band_count; ++band) factors_[band] = value += code.read(bits);
  return {};
}

WmvResult<> ScaleFactors::read_corrections(BitReader& bits, const WmaVlc& code, size_t band_count) {
  static constexpr u16 kRunsPerLevel[] = {1, 25, 25, 25, 25, 11, 2, 2, 2};
  static const std::vector<RunLevel> run_levels = run_levels_by_symbol(kRunsPerLevel);
  TOVA_TRY(code.require("WMA Pro scale-factor run-level"));
  for (size_t band = 0; band < band_count; ++band) {
    const i32 symbol = code.read(bits);
    if (symbol == kEndSymbol) break;
    if (symbol < 0) return invalid_data("WMA Pro scale-factor VLC");
    if (symbol >= std::ssize(run_levels)) return invalid_data("WMA Pro scale-factor VLC index");
    RunLevel pair = run_levels[static_cast<size_t>(symbol)];
    if (symbol == kEscapeSymbol) {
      pair.level = bits.read(8);
      pair.run = bits.read(5);
    }
    // From band 0, a run of 2 with level 3 changes band 2, and the next code starts at band 3. The
    // bound is checked before the write, and no end symbol is read once the last band is reached.
    band += pair.run;
    if (band >= band_count) return invalid_data("WMA Pro scale-factor run overflow");
    factors_[band] += (bits.read_flag() ? 1 : -1) * static_cast<i32>(pair.level);
  }
  return {};
}

}  // namespace tova::wmapro
