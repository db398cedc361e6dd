// The pictures that the WMV decoders reconstruct into and predict from. A picture is written once
// and then shared, unchanged, between the decoder's references and the frames it hands out.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "base/types.h"

namespace tova::wmv {

inline constexpr int kLuma = 0;
inline constexpr int kCb = 1;
inline constexpr int kCr = 2;
inline constexpr int kPlanes = 3;

constexpr int macroblocks_across(int samples) { return (samples + 15) / 16; }

// Memory reaches to the end of the last macroblock, so whole blocks are written without clipping.
class Plane {
 public:
  Plane(int width, int height, int stride, int rows, u8 fill)
      : width_(width),
        height_(height),
        stride_(stride),
        samples_(size_t{1} * stride * rows, fill) {}

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }

  u8* at(int x, int y) { return samples_.data() + y * stride_ + x; }
  const u8* at(int x, int y) const { return samples_.data() + y * stride_ + x; }
  std::span<u8> samples() { return samples_; }
  ByteSpan samples() const { return samples_; }

 private:
  int width_;
  int height_;
  int stride_;
  Bytes samples_;
};

// 8-bit 4:2:0, black when new.
struct Picture {
  Picture(int width, int height);

  std::array<Plane, kPlanes> planes;
};

using SharedPicture = std::shared_ptr<const Picture>;

// Pictures of one size. One that nobody holds any more is handed out again, as it was left.
class PicturePool {
 public:
  PicturePool(int width, int height) : width_(width), height_(height) {}

  std::shared_ptr<Picture> take();
  SharedPicture black() const { return std::make_shared<Picture>(width_, height_); }

 private:
  int width_;
  int height_;
  std::vector<std::shared_ptr<Picture>> pictures_;
};

}  // namespace tova::wmv
