#include "codec/wmv/vc1/picture_decoder.h"

#include "codec/wmv/vc1/macroblock_layer.h"

namespace tova::wmv::vc1 {

PictureDecoder::PictureDecoder(GridSize size)
    : pool_(16 * size.mb_width, 16 * size.mb_height),
      state_(size),
      current_{pool_.black()},
      anchor_mvs_(size.count()) {}

WmvResult<SharedPicture> PictureDecoder::decode_vc1_picture(const SequenceHeader& sequence,
                                                            const PictureHeader& header,
                                                            SyntaxReader& in) {
  update_rounding(header);
  const PictureType type = header.picture_type;
  // A stream may start without the references it needs. It shows what there is until they come.
  if (type == PictureType::Skipped || (type == PictureType::P && !ref_bwd_.picture)) {
    repeat_anchor();
  } else if (type != PictureType::B || ref_fwd_.picture) {
    if (sequence.overlap && !state_.samples) state_.samples.emplace(state_.size);
    const auto picture = pool_.take();
    TOVA_TRY(reconstruct({sequence, header, in, state_, *picture, rnd_}));
    current_ = {picture, header.rangeredfrm};
    if (header.is_anchor()) ref_bwd_ = current_;
  }
  return in_range(current_, false);
}

void PictureDecoder::update_rounding(const PictureHeader& header) {
  if (header.rndctrl) {
    rnd_ = *header.rndctrl;
  } else if (header.is_intra()) {
    rnd_ = 1;
  } else if (header.picture_type == PictureType::P) {
    // Without RNDCTRL, the P pictures after an intra picture get 0, 1, 0 and so on. B pictures
    // keep the value.
    rnd_ ^= 1;
  }
}

WmvResult<> PictureDecoder::reconstruct(const PictureContext& context) {
  const PictureHeader& header = context.header;
  const bool reduced = header.rangeredfrm;
  if (header.picture_type == PictureType::B) {
    return decode_b_picture(context, *in_range(ref_fwd_, reduced), *in_range(ref_bwd_, reduced),
                            anchor_mvs_);
  }
  if (header.is_intra()) {
    TOVA_TRY(decode_intra_picture(context));
    if (header.is_anchor()) retire_anchor();
    return {};
  }
  SharedPicture reference = in_range(ref_bwd_, reduced);
  if (header.intensity) {
    // The result goes to a new picture, because `reference` may be the very one held in
    // `ref_bwd_`.
    const auto compensated = pool_.take();
    apply_intensity_compensation(*reference, *compensated, *header.intensity);
    reference = compensated;
  }
  TOVA_TRY(decode_p_picture(context, *reference));
  // The caller replaces `ref_bwd_` next, so what this picture was predicted from becomes the
  // forward reference. The swap hands its vectors to the direct mode of the B pictures that
  // follow.
  ref_fwd_ = {reference, reduced};
  anchor_mvs_.swap(state_.mb_mv);
  return {};
}

// Makes way for an anchor that has no motion.
void PictureDecoder::retire_anchor() {
  ref_fwd_ = ref_bwd_;
  std::ranges::fill(anchor_mvs_, MotionVector{});
}

void PictureDecoder::repeat_anchor() {
  retire_anchor();
  // Before the first anchor this is the constructor's black picture, unless a BI picture came
  // first.
  if (!ref_bwd_.picture) ref_bwd_ = current_;
  current_ = ref_bwd_;
}

SharedPicture PictureDecoder::in_range(const CodedPicture& coded, bool reduced) {
  if (coded.reduced == reduced) return coded.picture;
  const auto scaled = pool_.take();
  (reduced ? reduce_range : expand_range)(*coded.picture, *scaled);
  return scaled;
}

}  // namespace tova::wmv::vc1
