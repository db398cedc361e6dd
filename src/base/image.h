// RGBA pictures: four bytes a pixel, straight alpha, rows from the top. Copying a picture shares
// its pixels, so sprites, draw lists and savepoints can all hold the same megabytes; the first
// write to shared pixels copies them.
#pragma once

#include <memory>
#include <optional>
#include <span>

#include "base/types.h"

namespace tova {

inline constexpr size_t kBytesPerPixel = 4;

// The largest picture that a game file or a script may ask for: 256 MiB.
inline constexpr u64 kMaxImagePixels = 0x4000000;

// Whether a picture of this size has pixels, and no more than `kMaxImagePixels`.
constexpr bool is_valid_image_size(i64 width, i64 height) {
  return width > 0 && height > 0 && width <= static_cast<i64>(kMaxImagePixels) / height;
}

class SharedPixels {
 public:
  SharedPixels() = default;
  explicit SharedPixels(Bytes bytes) : bytes_(std::make_shared<Bytes>(std::move(bytes))) {}

  ByteSpan view() const { return bytes_ ? ByteSpan(*bytes_) : ByteSpan(); }
  const u8* data() const { return view().data(); }
  size_t size() const { return view().size(); }
  bool empty() const { return size() == 0; }

  // The bytes for writing, copied first when anyone else holds them.
  std::span<u8> edit();

  // `size` bytes of unspecified content, for a caller that will write them all. Reuses the buffer
  // when nobody else holds it.
  std::span<u8> overwrite(size_t size);

  bool shares_with(const SharedPixels& other) const { return bytes_ == other.bytes_; }
  bool is_shared() const { return bytes_.use_count() > 1; }

  // Compares content.
  friend bool operator==(const SharedPixels& a, const SharedPixels& b);

 private:
  std::shared_ptr<Bytes> bytes_;
};

// `pixels` holds exactly width x height x 4 bytes.
struct RgbaImage {
  u32 width = 0;
  u32 height = 0;
  SharedPixels pixels;

  // A transparent picture, or nothing when the size is not valid or its memory cannot be had.
  static std::optional<RgbaImage> transparent(i64 width, i64 height);

  size_t stride() const { return size_t{width} * kBytesPerPixel; }
  const u8* pixel(size_t x, size_t y) const {
    return pixels.data() + y * stride() + x * kBytesPerPixel;
  }

  bool operator==(const RgbaImage&) const = default;
};

// A picture from a game file, which may be a part placed inside a larger visible frame.
struct DecodedImage : RgbaImage {
  DecodedImage() = default;

  // A picture that fills its frame.
  explicit DecodedImage(RgbaImage image)
      : RgbaImage(std::move(image)), visible_width(width), visible_height(height) {}

  u32 visible_width = 0;
  u32 visible_height = 0;
  i32 origin_x = 0;
  i32 origin_y = 0;
};

}  // namespace tova
