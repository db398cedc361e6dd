// The integer inverse transforms of VC-1, exact to the bit. They wrap where no valid stream goes.
#pragma once

#include "codec/wmv/block.h"

namespace tova::wmv::vc1 {

// The coefficients of a whole block come transposed, which saves the first pass a transposition;
// those of halves and quarters, and all results, are row by row.
void vc1_inverse_transform(Block& block, Region region);

}  // namespace tova::wmv::vc1
