// Makes short silent movies: bare MPEG-1 video at 25 pictures a second, each coded on its own.
#pragma once

#include <functional>

#include "base/image.h"

namespace tova::gamekit {

// The content of an ".mpg" file. `paint` gives picture k; all have the size of the first, at most
// 4095 x 2800, and their alpha is ignored.
Bytes encode_movie(u32 picture_count, const std::function<RgbaImage(u32 k)>& paint);

}  // namespace tova::gamekit
