#include "codec/wmv/picture.h"

namespace tova::wmv {
namespace {

constexpr u8 kBlackLuma = 16;
constexpr u8 kNeutralChroma = 128;

// More than a decoder's references and a player's frames come to. What a caller hoards beyond that
// is freed when it lets go.
constexpr size_t kPoolSize = 12;

Plane make_plane(int width, int height, int subsampling, u8 fill) {
  const int side = 16 / subsampling;
  return {width / subsampling, height / subsampling, side * macroblocks_across(width),
          side * macroblocks_across(height), fill};
}

}  // namespace

Picture::Picture(int width, int height)
    : planes{make_plane(width, height, 1, kBlackLuma), make_plane(width, height, 2, kNeutralChroma),
             make_plane(width, height, 2, kNeutralChroma)} {}

std::shared_ptr<Picture> PicturePool::take() {
  for (const auto& picture : pictures_) {
    if (picture.use_count() == 1) return picture;
  }
  auto picture = std::make_shared<Picture>(width_, height_);
  if (pictures_.size() < kPoolSize) pictures_.push_back(picture);
  return picture;
}

}  // namespace tova::wmv
