/*
 * Decodes a picture whose macroblocks are predicted from a forward reference, a backward one or
 * both. For each macroblock it reads the flags and vectors, writes the prediction into the picture
 * and then has the block layer decode what else was sent. The vectors are left in the shared
 * PictureState. The loop filter, if the sequence uses it, runs after the last macroblock.
 */
#include "codec/wmv/vc1/block_layer.h"
#include "codec/wmv/vc1/loop_filter.h"
#include "codec/wmv/vc1/macroblock_layer.h"
#include "codec/wmv/vc1/motion_vectors.h"

namespace tova::wmv::vc1 {
namespace {

class BMacroblocks {
 public:
  BMacroblocks(const PictureContext& context, const Picture& forward, const Picture& backward,
               std::span<const MotionVector> anchor_mvs)
      : in_(context.in),
        header_(context.header),
        state_(context.state),
        forward_(forward),
        backward_(backward),
        anchor_mvs_(anchor_mvs),
        compensator_(compensator_for(context)),
        mvs_(context),
        blocks_(context) {}

  void decode(MacroblockPos mb) {
    const int index = state_.size.index(mb);
    // The direct flag has to be read before the skip flag: when a plane is raw, its flag is taken
    // from the macroblock data at this point.
    const bool direct = header_.directmb_plane.flag_of(index, in_, wmv3("DIRECTMB"));
    const bool skipped = header_.skipmb_plane.flag_of(index, in_, wmv3("B SKIPMB"));
    // Direct and skipped macroblocks send no vector here, but only skipping means that no blocks
    // follow. A skipped macroblock that is not direct still sends its type.
    MvData data = direct || skipped ? MvData{.more_present = !skipped} : mvs_.read_mvdata();
    BMvs& mvs = state_.b_mvs[index] = {};

    if (!data.intra) {
      const BType type = direct ? BType::Direct : read_bmvtype();
      BMvs differentials = {data.differential, data.differential};
      // With two vectors, the one already read is the backward differential and the second is the
      // forward one. If nothing more follows the first, the forward differential is that of an
      // empty MvData.
      if (type == BType::Interpolated) {
        data = data.more_present ? mvs_.read_mvdata() : MvData{};
        differentials.forward = data.differential;
      }
      // The second read can report intra as well, in which case the vectors stay as they were
      // reset above.
      if (!data.intra) mvs = mvs_.compute_b_mvs(mb, type, differentials, anchor_mvs_[index]);
      predict(mb, type, mvs);
      if (!data.more_present) return;
    }

    MacroblockCoding coding;
    if (data.intra) {
      blocks_.read_intra_coding(mb, data.more_present, wmv3("B ACPRED"), coding);
    } else {
      blocks_.read_inter_coding(mb, coding);
    }
    blocks_.decode_blocks(mb, coding);
  }

 private:
  // The nearer reference has the shortest code.
  BType read_bmvtype() {
    const int code = in_.read_012("decode012");
    if (code == 2) return BType::Interpolated;
    // With a bfraction of 100, code 0 means forward and code 1 backward. With 200 it is the other
    // way round.
    return (code == 0) == (header_.bfraction < 128) ? BType::Forward : BType::Backward;
  }

  void predict(MacroblockPos mb, BType type, BMvs mvs) const {
    if (type == BType::Backward) return compensator_.motion_compensate(mb, backward_, mvs.backward);
    compensator_.motion_compensate(mb, forward_, mvs.forward);
    // Direct and interpolated macroblocks use both references. The forward prediction must already
    // be in the picture, because the backward one is blended into it.
    if (type != BType::Forward) compensator_.blend_macroblock(mb, backward_, mvs.backward);
  }

  SyntaxReader& in_;
  const PictureHeader& header_;
  PictureState& state_;
  const Picture& forward_;
  const Picture& backward_;
  std::span<const MotionVector> anchor_mvs_;
  Compensator compensator_;
  MvDecoder mvs_;
  BlockDecoder blocks_;
};

}  // namespace

WmvResult<> decode_b_picture(const PictureContext& context, const Picture& forward,
                             const Picture& backward, std::span<const MotionVector> anchor_mvs) {
  BMacroblocks macroblocks(context, forward, backward, anchor_mvs);
  TOVA_TRY(for_each_macroblock(context, [&](MacroblockPos mb) { macroblocks.decode(mb); }));
  if (context.sequence.loopfilter) {
    loop_filter_picture(context.picture, context.state.size, context.header.pquant);
  }
  return {};
}

}  // namespace tova::wmv::vc1
