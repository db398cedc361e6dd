// The fixed-point inverse DCT of old WMV3 streams and of WMV2's half blocks. Values are cut to 16
// bits on the way in and after each pass.
#pragma once

#include "codec/wmv/block.h"

namespace tova::wmv {

void simple_idct(Block& block, Region region);

}  // namespace tova::wmv
