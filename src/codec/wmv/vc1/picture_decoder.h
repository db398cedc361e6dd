// Decodes the pictures of a VC-1 stream in coded order and keeps their references. A picture that
// fails leaves the references as they were.
#pragma once

#include "codec/wmv/vc1/picture_state.h"

namespace tova::wmv::vc1 {

class PictureDecoder {
 public:
  explicit PictureDecoder(GridSize size);

  // `in` stands behind the header. The picture comes at full range, in whole macroblocks.
  WmvResult<SharedPicture> decode_vc1_picture(const SequenceHeader& sequence,
                                              const PictureHeader& header, SyntaxReader& in);

 private:
  // A range-reduced picture is predicted from as it was coded, and only expanded to be shown.
  struct CodedPicture {
    SharedPicture picture;
    bool reduced = false;
  };

  void update_rounding(const PictureHeader& header);
  WmvResult<> reconstruct(const PictureContext& context);
  void retire_anchor();
  void repeat_anchor();
  SharedPicture in_range(const CodedPicture& coded, bool reduced);

  PicturePool pool_;
  PictureState state_;
  CodedPicture ref_fwd_;  // the anchor before the last, after any intensity compensation
  CodedPicture ref_bwd_;  // the last anchor: the reference of P pictures too
  CodedPicture current_;
  std::vector<MotionVector> anchor_mvs_;
  int rnd_ = 0;
};

}  // namespace tova::wmv::vc1
