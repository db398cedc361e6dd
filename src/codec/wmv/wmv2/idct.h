// The 8x8 inverse DCT of WMV2, exact to the bit: its 32-bit wrap-around is part of the result.
#pragma once

#include "codec/wmv/block.h"

namespace tova::wmv::wmv2 {

// Values are cut to 16 bits on the way in and after each pass.
void inverse_dct(Block& block);

}  // namespace tova::wmv::wmv2
