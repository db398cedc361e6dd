// The fixed-point 8x8 inverse DCT: rows first, cut to 16 bits, then columns. Every processor gives
// the same samples.
#pragma once

#include <array>

#include "base/types.h"

namespace tova::mpeg {

// Row by row, each within -2048 to 2047.
using Coefficients = std::array<i16, 64>;

// Stores the block's samples at `out`, or adds them to those there, clamped to 0 to 255. Leaves
// the block all zeros, ready for the next: clearing it here is cheaper than anywhere else.
using InverseDct = void (*)(Coefficients& block, u8* out, ptrdiff_t stride, bool add);

// The transform as compiled for this processor. Callers that transform many blocks keep it, which
// saves choosing it again for each.
InverseDct chosen_inverse_dct();

}  // namespace tova::mpeg
