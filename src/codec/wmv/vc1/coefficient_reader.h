// Reads the DC differentials and AC coefficients of one VC-1 picture.
#pragma once

#include "codec/wmv/code_tables.h"
#include "codec/wmv/scans.h"
#include "codec/wmv/vc1/picture_header.h"

namespace tova::wmv::vc1 {

class CoefficientReader {
 public:
  CoefficientReader(SyntaxReader& in, const PictureHeader& header);

  i32 read_dc_differential(bool chroma, int quant);

  // Calls `store(position, level)` for the coefficients of a block or part, from `scan[index]` on.
  // One that a run carries past the end is dropped.
  template <typename Store>
  void read_ac(bool intra_luma, Scan scan, size_t index, Store store) {
    const AcCodingSet& set = intra_luma ? intra_set_ : inter_set_;
    while (index < scan.size()) {
      const AcSymbol symbol = decode_ac_symbol(set);
      index += symbol.run;
      if (index < scan.size()) store(scan[index++], symbol.level);
      if (symbol.last) break;
    }
  }

 private:
  AcSymbol decode_ac_symbol(const AcCodingSet& set) {
    const i32 code = in_.read_code(set.code(), "AC VLC");
    if (code == AcCodingSet::kEscape) [[unlikely]]
      return decode_escape(set);
    return with_sign(AcCodingSet::unpack(code), wmv3("AC sign"));
  }

  // Without a branch, as a sign cannot be foreseen.
  AcSymbol with_sign(AcSymbol symbol, Element element) {
    symbol.level *= 1 - 2 * in_.read_bits(1, element);
    return symbol;
  }

  AcSymbol decode_escape(const AcCodingSet& set);
  AcSymbol decode_fixed_length();
  void read_field_lengths();

  SyntaxReader& in_;
  const PictureHeader& header_;
  const AcCodingSet& intra_set_;
  const AcCodingSet& inter_set_;  // also of intra chroma
  unsigned esc3_level_len_ = 0;   // sent with the picture's first escape of mode 3
  unsigned esc3_run_len_ = 0;
};

}  // namespace tova::wmv::vc1
