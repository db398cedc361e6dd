/*
 * Draws a save's thumbnail by placing each layer on a transparent canvas, scaled by nearest pixel,
 * and can coarsen the result into blocks. Stretch maps one axis of a layer to the canvas, and
 * draw_layer uses one for each axis. The stored form may disagree with its own size, so
 * Thumbnail::image settles both before giving a picture.
 */
#include "save/thumbnail.h"

#include <algorithm>
#include <cstring>

namespace tova {
namespace {

constexpr PixelSize kUsualSize{128, 72};
constexpr size_t kMosaicBlock = 6;

// Where a layer lands along one side of the thumbnail.
struct Stretch {
  // A layer at 320, 640 long, on a screen of 1280 and a thumbnail of 128 gets start 32, length 64
  // and end 96. The length is at least 1, which keeps source from dividing by 0.
  Stretch(i64 position, i64 layer_length, i64 screen_length, i64 thumbnail_length)
      : source_length(layer_length),
        start(thumbnail_length * position / screen_length),
        length(std::max<i64>(thumbnail_length * layer_length / screen_length, 1)),
        first(std::max<i64>(start, 0)),
        end(std::min(start + length, thumbnail_length)) {}

  size_t source(i64 at) const { return static_cast<size_t>((at - start) * source_length / length); }

  i64 source_length, start, length;
  i64 first, end;  // the part inside the thumbnail
};

void draw_layer(RgbaImage& canvas, const ThumbnailLayer& layer, PixelSize screen) {
  const RgbaImage& image = layer.image;
  if (image.pixels.empty()) return;
  const Stretch across(layer.position.x, image.width, screen.width, canvas.width);
  const Stretch down(layer.position.y, image.height, screen.height, canvas.height);
  u8* const pixels = canvas.pixels.edit().data();
  for (i64 y = down.first; y < down.end; ++y) {
    const u8* const row = image.pixel(0, down.source(y));
    for (i64 x = across.first; x < across.end; ++x) {
      const u8* const from = row + across.source(x) * kBytesPerPixel;
      const auto to = static_cast<size_t>(y * canvas.width + x) * kBytesPerPixel;
      // A pixel is copied whole or not at all: alpha 0 leaves what lies below, and any other alpha
      // replaces it.
      if (from[3] != 0) std::memcpy(pixels + to, from, kBytesPerPixel);
    }
  }
}

}  // namespace

PixelSize thumbnail_size(i32 width, i32 height) {
  const PixelSize size{width > 0 ? static_cast<u32>(width) : kUsualSize.width,
                       height > 0 ? static_cast<u32>(height) : kUsualSize.height};
  // The product is taken in 64 bits, as two large sides would wrap in 32.
  return u64{size.width} * size.height <= kMaxThumbnailBytes / kBytesPerPixel ? size : kUsualSize;
}

RgbaImage Thumbnail::image() const {
  const PixelSize size = thumbnail_size(width, height);
  Bytes bytes(pixels.view().begin(), pixels.view().end());
  bytes.resize(size_t{size.width} * size.height * kBytesPerPixel);
  return {size.width, size.height, SharedPixels(std::move(bytes))};
}

Thumbnail compose_thumbnail(std::span<const ThumbnailLayer> layers, PixelSize screen,
                            PixelSize size, bool mosaic) {
  RgbaImage canvas = RgbaImage::transparent(size.width, size.height).value_or(RgbaImage{});
  for (const ThumbnailLayer& layer : layers) draw_layer(canvas, layer, screen.at_least_one());
  if (mosaic) mosaic_thumbnail(canvas);
  return Thumbnail::of(std::move(canvas));
}

void mosaic_thumbnail(RgbaImage& image) {
  u8* to = image.pixels.edit().data();
  for (size_t y = 0; y < image.height; ++y) {
    // Works in place because a block's top left pixel is visited before the rest and copied onto
    // itself, which is why this is memmove. Column 8 takes column 6.
    for (size_t x = 0; x < image.width; ++x, to += kBytesPerPixel)
      std::memmove(to, image.pixel(x - x % kMosaicBlock, y - y % kMosaicBlock), kBytesPerPixel);
  }
}

}  // namespace tova
