// RGBA pictures as PNG files, for frame dumps and generated games.
#pragma once

#include "base/image.h"
#include "base/result.h"

namespace tova {

Result<Bytes> encode_png(const RgbaImage& image);

}  // namespace tova
