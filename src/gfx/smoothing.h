// The smoothing of a picture's inside, in the widest SIMD that the processor has, byte for byte as
// the pass that takes a pixel at a time in order gives it.
#pragma once

#include "gfx/geometry.h"

namespace tova {

// All but the border, from one picture into another of its size, or into itself: each pixel takes
// an eighth of its left neighbour and the one above, both already smoothed, the ones to the right
// and below, and four times itself. Alpha stays as it is. The border of `to` is left alone.
void smooth_inside(const u8* from, u8* to, PixelSize size);

}  // namespace tova
