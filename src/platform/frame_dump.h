// Frames as picture files. Both writers create the file's folder.
#pragma once

#include "base/files.h"
#include "base/image.h"

namespace tova {

Result<> write_frame_dump_png(const Path& path, const RgbaImage& image);

// Binary PPM, which drops the alpha.
Result<> write_frame_dump_ppm(const Path& path, const RgbaImage& image);

}  // namespace tova
