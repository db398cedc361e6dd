/*
 * Picks a macroblock's quantiser and shows its origin by the sign: the picture's own stays
 * positive, one chosen through VOPDQUANT is negated. Bits are read only when the choice is coded
 * macroblock by macroblock.
 */
#include "codec/wmv/vc1/quantizer.h"

namespace tova::wmv::vc1 {
namespace {

bool lies_on_chosen_edge(const VopDquant& dq, MacroblockPos mb, GridSize size) {
  // Clockwise from the left.
  const bool on[] = {mb.col == 0, mb.row == 0, mb.col == size.mb_width - 1,
                     mb.row == size.mb_height - 1};
  if (dq.dqprofile == DqProfile::AllEdges) return on[0] || on[1] || on[2] || on[3];
  // DoubleEdges adds the next side clockwise, wrapping round: 3 takes bottom and left.
  return on[dq.dqsbedge] || (dq.dqprofile == DqProfile::DoubleEdges && on[(dq.dqsbedge + 1) % 4]);
}

}  // namespace

int read_mquant(SyntaxReader& in, const PictureHeader& header, MacroblockPos mb, GridSize size) {
  const VopDquant& dq = header.vopdquant;
  if (!dq.dquantfrm) return header.pquant;
  int other = dq.altpquant;
  if (dq.dqprofile != DqProfile::AllMacroblocks) {
    if (!lies_on_chosen_edge(dq, mb, size)) return header.pquant;
  } else if (dq.dqbilevel) {
    if (!in.read_flag(wmv3("DQBILEVEL macroblock bit"))) return header.pquant;
  } else {
    const int mqdiff = in.read_bits(3, wmv3("MQDIFF"));
    other = mqdiff == 7 ? in.read_bits(5, wmv3("MQUANT")) : header.pquant + mqdiff;
  }
  // A value outside 1 to 31 becomes 1: PQUANT 28 with MQDIFF 5 gives 1, not -33.
  return other >= 1 && other <= 31 ? -other : 1;
}

}  // namespace tova::wmv::vc1
