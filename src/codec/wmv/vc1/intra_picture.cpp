/*
 * Decodes a picture made wholly of intra macroblocks. Each macroblock's syntax is read and its
 * blocks decoded before the next one is touched, because later ones predict from earlier state.
 * Overlap smoothing and then the loop filter run over the finished picture.
 */
#include "codec/wmv/vc1/block_layer.h"
#include "codec/wmv/vc1/loop_filter.h"
#include "codec/wmv/vc1/macroblock_layer.h"
#include "codec/wmv/vc1/overlap.h"

namespace tova::wmv::vc1 {
namespace {

MacroblockCoding read_macroblock(const PictureContext& context, BlockDecoder& blocks,
                                 MacroblockPos mb) {
  SyntaxReader& in = context.in;
  const int index = context.state.size.index(mb);
  MacroblockCoding coding{.intra = kAllBlocks};
  // The reads from here to `read_mquant` follow the order of the bitstream and cannot be swapped.
  coding.coded = predict_coded_pattern(context.state.blocks, mb,
                                       in.read_code(code_tables().i_cbpcy_tree, "I CBPCY"));
  coding.acpred = context.sequence.advanced()
                      ? context.header.acpred_plane.flag_of(index, in, "Advanced raw ACPRED bit")
                      : in.read_flag(wmv3("ACPRED"));
  // The flag is consulted only when the picture does not smooth everything, as `||` stops early.
  coding.overlap = smooths_all_intra(context) ||
                   context.header.overflags_plane.flag_of(index, in, "Advanced raw OVERFLAGS bit");
  coding.mquant = blocks.read_mquant(mb);
  return coding;
}

}  // namespace

WmvResult<> decode_intra_picture(const PictureContext& context) {
  PictureState& state = context.state;
  BlockDecoder blocks(context);
  TOVA_TRY(for_each_macroblock(context, [&](MacroblockPos mb) {
    blocks.decode_blocks(mb, read_macroblock(context, blocks, mb));
  }));
  // Smoothing precedes the loop filter, which must see the samples that smoothing writes.
  if (smooths_all_intra(context) || context.header.condover == CondOver::Flagged) {
    overlap_smooth_picture(state.blocks, *state.samples, state.size, context.picture);
  }
  if (context.sequence.loopfilter) {
    loop_filter_picture(context.picture, state.size, context.header.pquant);
  }
  return {};
}

}  // namespace tova::wmv::vc1
