/*
 * Gives pictures copy-on-write pixels: writers go through `edit` or `overwrite`, which leave a
 * shared buffer to its other holders.
 */
#include "base/image.h"

#include <algorithm>
#include <new>

namespace tova {

std::span<u8> SharedPixels::edit() {
  if (!bytes_) return {};
  if (is_shared()) bytes_ = std::make_shared<Bytes>(*bytes_);
  return *bytes_;
}

// A shared buffer is dropped rather than copied, as its content would be overwritten anyway.
std::span<u8> SharedPixels::overwrite(size_t size) {
  if (!bytes_ || is_shared()) bytes_ = std::make_shared<Bytes>();
  bytes_->resize(size);
  return *bytes_;
}

bool operator==(const SharedPixels& a, const SharedPixels& b) {
  return a.shares_with(b) || std::ranges::equal(a.view(), b.view());
}

std::optional<RgbaImage> RgbaImage::transparent(i64 width, i64 height) {
  // Must precede the multiplication and casts below, which rely on positive sizes and a bounded
  // product.
  if (!is_valid_image_size(width, height)) return std::nullopt;
  Bytes bytes;
  try {
    bytes.resize(static_cast<size_t>(width * height) * kBytesPerPixel);
  } catch (const std::bad_alloc&) {
    return std::nullopt;  // as for a size that is out of range
  }
  return RgbaImage{static_cast<u32>(width), static_cast<u32>(height),
                   SharedPixels(std::move(bytes))};
}

}  // namespace tova
