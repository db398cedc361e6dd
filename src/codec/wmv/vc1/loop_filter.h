// In-loop deblocking of a finished picture: all horizontal edges, then all vertical ones.
#pragma once

#include "codec/wmv/vc1/picture_state.h"

namespace tova::wmv::vc1 {

// I, BI and B pictures: every edge between two blocks.
void loop_filter_picture(Picture& picture, GridSize size, int pquant);

// P pictures: the edges, also inside blocks, where motion or coefficients may have left a step.
void loop_filter_p_picture(Picture& picture, const PictureState& state, int pquant);

}  // namespace tova::wmv::vc1
