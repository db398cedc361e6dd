// Reconstructs a VC-1 picture from its macroblocks, filters included. The first error ends it.
#pragma once

#include "codec/wmv/vc1/compensation.h"
#include "codec/wmv/vc1/picture_state.h"

namespace tova::wmv::vc1 {

WmvResult<> decode_intra_picture(const PictureContext& context);

// Leaves the vectors for direct mode in the state's `mb_mv`.
WmvResult<> decode_p_picture(const PictureContext& context, const Picture& reference);

// `anchor_mvs` are the vectors of `backward`, one for each macroblock.
WmvResult<> decode_b_picture(const PictureContext& context, const Picture& forward,
                             const Picture& backward, std::span<const MotionVector> anchor_mvs);

template <typename Decode>
WmvResult<> for_each_macroblock(const PictureContext& context, Decode decode) {
  context.state.blocks.clear();
  for (int row = 0; row < context.state.size.mb_height; ++row) {
    for (int col = 0; col < context.state.size.mb_width; ++col) {
      decode(MacroblockPos{col, row});
      if (context.in.failed()) return context.in.status();
    }
  }
  return {};
}

inline Compensator compensator_for(const PictureContext& context) {
  return {context.picture, context.header.mvmode == MvMode::HalfPelBilinear,
          context.sequence.fastuvmc, context.rnd};
}

// Whether every intra block of an I, BI or P picture is smoothed.
inline bool smooths_all_intra(const PictureContext& context) {
  return context.sequence.overlap &&
         (context.header.pquant >= 9 || context.header.condover == CondOver::All);
}

}  // namespace tova::wmv::vc1
