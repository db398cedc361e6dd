// The decoders behind `decode_image`, one for each file format.
#pragma once

#include <optional>

#include "base/image.h"
#include "base/result.h"

namespace tova {

Result<RgbaImage> decode_bmp(ByteSpan bytes);

// How large the file is that the header says, when its signature and header are whole.
std::optional<u64> bmp_file_bytes(ByteSpan head);
Result<RgbaImage> decode_png(ByteSpan bytes);
Result<RgbaImage> decode_jpeg(ByteSpan bytes);

// TGA has no signature, so the header's fields have to tell.
bool looks_like_tga(ByteSpan bytes);
Result<RgbaImage> decode_tga(ByteSpan bytes);

// Fails, naming `format`, for a size that is empty or above the limit.
Result<> check_image_size(std::string_view format, i64 width, i64 height);

}  // namespace tova
