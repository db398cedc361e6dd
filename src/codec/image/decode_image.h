// Image files in, RGBA out. Sizes are checked before anything is allocated, and a damaged file is
// an error, never a crash.
#pragma once

#include "base/image.h"
#include "base/result.h"

namespace tova {

// Chooses the decoder by the file's signature: BMP, PNG, JPEG, or TGA, which has none.
Result<DecodedImage> decode_image(ByteSpan bytes);

// The most bytes that an image file whose first bytes are `head` can hold: for a BMP what its
// header says, for the others twice what the largest picture holds, more than any encoder needs.
u64 largest_image_file(ByteSpan head);

}  // namespace tova
