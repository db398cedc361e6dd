// A WMA Pro channel's scale factors, one per band. The first set of a frame is coded outright;
// later subframes resample the last coded set to their own bands, and may correct it.
#pragma once

#include <array>
#include <optional>

#include "codec/wma/pro/code_tables.h"
#include "codec/wma/pro/layout.h"

namespace tova::wmapro {

class ScaleFactors {
 public:
  void start_frame() { saved_size_index_.reset(); }

  WmvResult<> read(BitReader& bits, const CodeTables& tables, const Layout& layout, u32 size_index,
                   bool first_subframe);

  // How far the band lies below the loudest, in decibels; never above 0.
  i64 level(size_t band) const { return (i64{factors_[band]} - max_factor_) * factor_step_; }

 private:
  WmvResult<> read_outright(BitReader& bits, const WmaVlc& code, size_t band_count);
  WmvResult<> read_corrections(BitReader& bits, const WmaVlc& code, size_t band_count);

  std::array<i32, kMaxBands> factors_{};
  std::array<i32, kMaxBands> saved_factors_{};
  std::optional<u32> saved_size_index_;
  i32 max_factor_ = 0;
  i32 factor_step_ = 1;
};

}  // namespace tova::wmapro
