// A decoded 8-bit 4:2:0 picture as the WMV decoders hand it out. It never changes, copies share
// its samples, and it may outlive its decoder.
#pragma once

#include "codec/wmv/picture.h"

namespace tova {

struct YuvFrame {
  // Rows are `stride()` apart. The chroma planes can be read to half the size, rounded up.
  const wmv::Plane& y() const { return picture->planes[wmv::kLuma]; }
  const wmv::Plane& cb() const { return picture->planes[wmv::kCb]; }
  const wmv::Plane& cr() const { return picture->planes[wmv::kCr]; }

  wmv::SharedPicture picture;
  u32 width = 0;  // what is shown: the top left of the picture, whose planes may be larger
  u32 height = 0;
};

}  // namespace tova
