/*
 * Turns code words into signed DC differentials and AC symbols, and handles the rarer AC forms
 * that the inline path in the header hands over. The AC tables are chosen once, in the
 * constructor. Field lengths for fixed-length escapes are read on first use and then kept, so one
 * reader has to serve a whole picture.
 */
#include "codec/wmv/vc1/coefficient_reader.h"

namespace tova::wmv::vc1 {
namespace {

// Each intra set is followed by its inter set.
const AcCodingSet& coding_set(int selector, int pqindex, bool inter) {
  // Selector 0 depends on the quantizer index: at `pqindex` 9 it gives set 2 for intra and, with
  // `inter` adding one, set 3 for inter.
  const int intra_sets[] = {pqindex <= 8 ? 6 : 2, 0, 4};
  return code_tables().ac_coding_sets[intra_sets[selector] + inter];
}

}  // namespace

CoefficientReader::CoefficientReader(SyntaxReader& in, const PictureHeader& header)
    : in_(in),
      header_(header),
      intra_set_(coding_set(header.is_intra() ? header.transacfrm2 : header.transacfrm,
                            header.pqindex, false)),
      inter_set_(coding_set(header.transacfrm, header.pqindex, true)) {}

i32 CoefficientReader::read_dc_differential(bool chroma, int quant) {
  i32 magnitude = in_.read_code(code_tables().dc_trees[2 * header_.transdctab + chroma], "DC VLC");
  if (magnitude == 0) return 0;
  // Fine quantizers need more precision: two more bits at `quant` 1, one at 2, none from 3 on.
  const unsigned extra_bits = std::max(3 - quant, 0);
  if (magnitude == kDcEscape) {
    magnitude = in_.read_bits(8 + extra_bits, wmv3("DC escape"));
  } else if (extra_bits != 0) {
    // For example, code 5 at `quant` 1 with extension bits 3 gives (4 << 2) + 1 + 3 = 20.
    magnitude =
        ((magnitude - 1) << extra_bits) + 1 + in_.read_bits(extra_bits, wmv3("DC extension"));
  }
  return in_.read_flag(wmv3("DC sign")) ? -magnitude : magnitude;
}

AcSymbol CoefficientReader::decode_escape(const AcCodingSet& set) {
  // Marking the symbol as last ends the loop in `read_ac` once the reader has failed.
  if (in_.failed()) return {.last = true};
  const int mode = 1 + in_.read_unary(true, 2, "escape selector");
  if (mode == 3) return decode_fixed_length();
  const i32 code = in_.read_code(set.code(), "escaped AC VLC");
  if (code == AcCodingSet::kEscape) in_.fail(invalid_data("nested WMV3 AC escape"));
  const AcSymbol symbol = AcCodingSet::unpack(code);
  return with_sign(mode == 1 ? set.beyond_levels(symbol) : set.beyond_runs(symbol),
                   wmv3("escaped AC sign"));
}

AcSymbol CoefficientReader::decode_fixed_length() {
  const bool last = in_.read_flag(wmv3("escape3 last"));
  // Zero means not yet read, as `read_field_lengths` leaves at least 1 here. The lengths sit
  // between the last flag and the run, so this cannot move.
  if (esc3_level_len_ == 0) read_field_lengths();
  const i32 run = in_.read_bits(esc3_run_len_, wmv3("escape3 run"));
  const bool negative = in_.read_flag(wmv3("escape3 sign"));
  const i32 level = in_.read_bits(esc3_level_len_, wmv3("escape3 level"));
  return {run, negative ? -level : level, last};
}

void CoefficientReader::read_field_lengths() {
  if (header_.pquant >= 8 && !header_.vopdquant.dquantfrm) {
    esc3_level_len_ = 2 + in_.read_unary(true, 6, "unary");
  } else if (esc3_level_len_ = in_.read_bits(3, wmv3("escape3 level length"));
             esc3_level_len_ == 0) {
    esc3_level_len_ = 8 + in_.read_bits(2, wmv3("escape3 extended level length"));
  }
  esc3_run_len_ = 3 + in_.read_bits(2, wmv3("escape3 run length"));
}

}  // namespace tova::wmv::vc1
