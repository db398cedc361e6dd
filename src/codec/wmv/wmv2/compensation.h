// Builds the prediction of a WMV2 macroblock. Vectors are in half luma samples; `rnd` (0 or 1)
// makes the bilinear filter round down.
#pragma once

#include "codec/wmv/motion.h"

namespace tova::wmv::wmv2 {

void wmv2_halfpel_compensate(Picture& picture, const Picture& reference, MacroblockPos mb,
                             MotionVector mv, int rnd);

// Four-tap luma; `hshift` moves it a further quarter sample to the right.
void wmv2_motion_compensate(Picture& picture, const Picture& reference, MacroblockPos mb,
                            MotionVector mv, bool hshift, int rnd);

}  // namespace tova::wmv::wmv2
