/*
 * Decodes a P picture macroblock by macroblock against one reference. Each macroblock reads its
 * flags and vectors, has its inter blocks predicted from the reference and then gets its
 * coefficients. Its vectors and intra marks stay in the picture state, where later macroblocks
 * predict from them. Overlap smoothing and the loop filter run over the whole picture afterwards,
 * in that order.
 */
#include "codec/wmv/vc1/block_layer.h"
#include "codec/wmv/vc1/loop_filter.h"
#include "codec/wmv/vc1/macroblock_layer.h"
#include "codec/wmv/vc1/motion_vectors.h"
#include "codec/wmv/vc1/overlap.h"

namespace tova::wmv::vc1 {
namespace {

constexpr u32 kChromaBlocks = pattern_bit(4) | pattern_bit(5);

class PMacroblocks {
 public:
  PMacroblocks(const PictureContext& context, const Picture& reference)
      : in_(context.in),
        header_(context.header),
        state_(context.state),
        reference_(reference),
        overlap_(smooths_all_intra(context)),
        compensator_(compensator_for(context)),
        mvs_(context),
        blocks_(context) {}

  void decode(MacroblockPos mb) {
    const int index = state_.size.index(mb);
    const bool four_mvs = header_.mvtypemb_plane.flag_of(index, in_, wmv3("MVTYPE"));
    const bool skipped = header_.skipmb_plane.flag_of(index, in_, wmv3("SKIPMB"));
    // After the picture decoder's swap, `mb_mv` holds vectors of an earlier picture. An intra
    // macroblock stores none, so the entry is cleared first.
    state_.mb_mv[index] = {};
    // Skipping drops the differentials and coefficients but not the motion: the predicted vectors
    // are still formed, which may read HYBRIDPRED.
    four_mvs ? decode_4mv(mb, skipped ? 0 : blocks_.read_cbpcy())
             : decode_1mv(mb, skipped ? MvData{} : mvs_.read_mvdata());
  }

 private:
  void decode_1mv(MacroblockPos mb, const MvData& data) {
    MacroblockCoding coding{.overlap = overlap_};
    if (data.intra) {
      blocks_.read_intra_coding(mb, data.more_present, wmv3("ACPRED"), coding);
    } else {
      const MotionVector mv = mvs_.macroblock_mv(mb, data.differential);
      // All four records get the vector, since neighbours predict from single blocks, whichever
      // way this macroblock was coded.
      for (int block = 0; block < kLumaBlocks; ++block) state_.blocks[mb.block(block)].mv = mv;
      store_chroma_source(mb, mv);
      compensator_.motion_compensate(mb, reference_, mv);
      if (!data.more_present) return;
      blocks_.read_inter_coding(mb, coding);
    }
    blocks_.decode_blocks(mb, coding);
  }

  // Here a luma bit of CBPCY only says that the block has vector data, which tells the rest.
  void decode_4mv(MacroblockPos mb, u32 cbpcy) {
    MacroblockCoding coding{.coded = cbpcy & kChromaBlocks, .overlap = overlap_};
    std::array<MotionVector, kLumaBlocks> inter_mvs;
    size_t inter_count = 0;
    for (int block = 0; block < kLumaBlocks; ++block) {
      const MvData data = cbpcy & pattern_bit(block) ? mvs_.read_mvdata() : MvData{};
      if (data.more_present) coding.coded |= pattern_bit(block);
      BlockState& record = state_.blocks[mb.block(block)];
      if (data.intra) {
        coding.intra |= pattern_bit(block);
        record.intra = true;
      } else {
        // Inter vectors are packed without gaps for the chroma vector. The record must be written
        // before the next block predicts from it.
        inter_mvs[inter_count++] = record.mv = mvs_.block_mv(mb, block, data.differential);
        compensator_.predict_luma_block(mb.block(block), reference_, record.mv);
      }
    }
    // Chroma needs at least two inter blocks to be compensated. Otherwise it is intra, and `mb_mv`
    // stays zero.
    if (inter_count < 2) {
      coding.intra |= kChromaBlocks;
    } else {
      const MotionVector source = chroma_source_vector({inter_mvs.data(), inter_count});
      store_chroma_source(mb, source);
      compensator_.compensate_chroma(mb, reference_, source);
    }

    // An intra block without coefficients still has to be decoded, so both masks must be empty.
    if (coding.intra == 0 && coding.coded == 0) return;
    coding.mquant = blocks_.read_mquant(mb);
    // The flag is present only if an intra block has an intra neighbour above or to the left. That
    // may be a block of this macroblock, so the luma marks must be set by now.
    coding.acpred = can_predict_ac(mb, coding.intra) && in_.read_flag(wmv3("4MV ACPRED"));
    if (coding.coded & ~coding.intra) blocks_.read_transform(coding);
    blocks_.decode_blocks(mb, coding);
  }

  void store_chroma_source(MacroblockPos mb, MotionVector mv) {
    state_.mb_mv[state_.size.index(mb)] = mv;
    state_.blocks[mb.block(4)].mv = state_.blocks[mb.block(5)].mv = chroma_vector(mv);
  }

  bool can_predict_ac(MacroblockPos mb, u32 intra) const {
    for (int block = 0; block < kBlocks; ++block) {
      if ((intra & pattern_bit(block)) == 0) continue;
      const BlockPos at = mb.block(block);
      if (state_.blocks[at.above()].intra || state_.blocks[at.left()].intra) return true;
    }
    return false;
  }

  SyntaxReader& in_;
  const PictureHeader& header_;
  PictureState& state_;
  const Picture& reference_;
  bool overlap_;
  Compensator compensator_;
  MvDecoder mvs_;
  BlockDecoder blocks_;
};

}  // namespace

WmvResult<> decode_p_picture(const PictureContext& context, const Picture& reference) {
  PictureState& state = context.state;
  PMacroblocks macroblocks(context, reference);
  TOVA_TRY(for_each_macroblock(context, [&](MacroblockPos mb) { macroblocks.decode(mb); }));
  // `samples` exists whenever this holds, as the picture decoder creates it for sequences with
  // overlap.
  if (smooths_all_intra(context)) {
    overlap_smooth_picture(state.blocks, *state.samples, state.size, context.picture);
  }
  if (context.sequence.loopfilter) {
    loop_filter_p_picture(context.picture, state, context.header.pquant);
  }
  return {};
}

}  // namespace tova::wmv::vc1
