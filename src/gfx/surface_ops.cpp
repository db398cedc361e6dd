/*
 * Copies, blends, masks and fills the pixels of sprite surfaces. The copies and the mask all end
 * in `combine_region`, which clips the region against both pictures and hands each pair of pixels
 * to a small function, for the copies the one that the mode chooses. The functions that take a
 * handle first look up the surface and return false without it.
 */
#include "gfx/surface_ops.h"

#include <algorithm>

#include "base/ascii.h"
#include "gfx/pixel.h"

namespace tova {
namespace {

// One axis of a region after clipping. A length of 0 or less means that nothing is left.
struct ClippedSpan {
  i64 dst;
  i64 src;
  i64 length;
};

// A start before either edge moves both starts on by the same amount.
ClippedSpan clip(i64 dst, i64 src, i64 length, i64 dst_limit, i64 src_limit) {
  // The furthest that either start lies below 0. With dst -3, src 2 and length 10 it is 3: dst
  // becomes 0, src becomes 5, and at most 7 pixels remain.
  const i64 skipped = -std::min({dst, src, i64{0}});
  dst += skipped;
  src += skipped;
  return {dst, src, std::min({length - skipped, dst_limit - dst, src_limit - src})};
}

// Calls `combine(destination, source)` for each pixel of the clipped region. `image` is a copy so
// that a surface that is its own source is read as it was.
template <typename Combine>
// NOLINTNEXTLINE(performance-unnecessary-value-param)
bool combine_region(SpriteSurface& surface, RgbaImage image, CopyRegion region, Combine combine) {
  const auto x = clip(region.dst.x, region.src.x, region.size.width, surface.width, image.width);
  const auto y = clip(region.dst.y, region.src.y, region.size.height, surface.height, image.height);
  if (x.length <= 0 || y.length <= 0) return false;
  // Asked for only once something is left to write, so a region that is clipped away does not
  // touch the pixels.
  u8* const pixels = surface.edit().data();
  for (i64 row = 0; row < y.length; ++row) {
    u8* dst = pixels + (y.dst + row) * surface.stride() + x.dst * kBytesPerPixel;
    const u8* src = image.pixel(x.src, y.src + row);
    for (i64 i = 0; i < x.length; ++i) combine(dst + i * kBytesPerPixel, src + i * kBytesPerPixel);
  }
  return true;
}

constexpr auto replace = [](u8* dst, const u8* src) { store_pixel(dst, load_pixel(src)); };

constexpr auto alpha_over = [](u8* dst, const u8* src) {
  const u32 above = src[kAlpha];
  // The share of the destination that still shows. Source alpha 128 over an opaque pixel gives 127
  // and a total of 255, so red 200 over red 100 becomes (200 * 128 + 100 * 127) / 255 = 150.
  const u32 below = (255 - above) * dst[kAlpha] / 255;
  const u32 total = above + below;
  for (const Channel c : {kRed, kGreen, kBlue}) {
    // The total is 0 where both pixels are transparent, and the division must not be reached then.
    dst[c] = total == 0 ? 0 : static_cast<u8>((src[c] * above + dst[c] * below) / total);
  }
  dst[kAlpha] = static_cast<u8>(total);
};

constexpr auto blend_color = [](u8* dst, const u8* src) {
  const u32 alpha = src[kAlpha];
  // Not just a shortcut: the shift below divides by 256, so a transparent source would otherwise
  // turn a destination value of 255 into 254.
  if (alpha == 0) return;
  for (const Channel c : {kRed, kGreen, kBlue}) {
    dst[c] = static_cast<u8>((dst[c] * (255 - alpha) + src[c] * alpha) >> 8);
  }
};

// The number that the leading hexadecimal digits make; only the last eight count.
u32 read_surface_bytes(std::string_view text) {
  u32 value = 0;
  for (const char c : text) {
    const size_t digit = std::string_view("0123456789abcdef").find(ascii_lower(c));
    if (digit == std::string_view::npos) break;
    value = value << 4 | static_cast<u32>(digit);
  }
  return value;
}

}  // namespace

bool copy_image_rect_into_surface(SpriteSurface& surface, RgbaImage image, CopyRegion region,
                                  CopyMode mode) {
  switch (mode) {
    case CopyMode::Replace: return combine_region(surface, std::move(image), region, replace);
    case CopyMode::AlphaOver: return combine_region(surface, std::move(image), region, alpha_over);
    default: return combine_region(surface, std::move(image), region, blend_color);
  }
}

bool copy_image_into_sprite(SpriteStore& store, SpriteHandle handle, const RgbaImage& image,
                            CopyRegion region, CopyMode mode) {
  const auto surface = edit_sprite_surface(store, handle);
  return surface && copy_image_rect_into_surface(*surface, image, region, mode);
}

bool copy_surface_rect_to_sprite(SpriteStore& store, SpriteHandle dst, SpriteHandle src,
                                 CopyRegion region, CopyMode mode) {
  const SpriteSurface* source = find_sprite_surface(store, src);
  return source && copy_image_into_sprite(store, dst, *source, region, mode);
}

bool apply_sprite_mask(SpriteStore& store, SpriteHandle target, SpriteHandle mask,
                       CopyRegion region) {
  const SpriteSurface* source = find_sprite_surface(store, mask);
  if (!source) return false;
  // Held by value before the target is opened for editing, so that the mask is read as it was even
  // when both handles name one sprite.
  const RgbaImage image = *source;
  const auto surface = edit_sprite_surface(store, target);
  return surface && combine_region(*surface, image, region, [](u8* dst, const u8* src) {
           // The shift divides by 256, so a full mask value of 255 takes alpha 255 to 254, and a
           // mask value of 0 clears it.
           dst[kAlpha] = static_cast<u8>(src[kBlue] * dst[kAlpha] >> 8);
         });
}

bool paint_sprite_rect(SpriteStore& store, SpriteHandle handle, u32 color,
                       std::optional<PixelRect> rect) {
  const auto surface = edit_sprite_surface(store, handle);
  if (!surface) return false;
  const PixelRect whole = PixelRect::whole(surface->size());
  const PixelRect area = rect.value_or(whole).within(whole);
  // A rectangle wholly outside the surface counts as painted, unlike a copy with nothing left,
  // which gives false.
  if (area.empty()) return true;
  u8* const left = surface->edit().data() + area.left * kBytesPerPixel;
  for (i32 y = area.top; y < area.bottom; ++y) {
    fill_pixels(left + y * surface->stride(), area.width(), swap_red_blue(color));
  }
  return true;
}

std::optional<RgbaImage> solid_image(i64 width, i64 height, u32 color) {
  auto image = RgbaImage::transparent(width, height);
  if (image) fill_pixels(image->pixels.edit().data(), width * height, swap_red_blue(color));
  return image;
}

std::optional<u32> sprite_surface_bytes(std::string_view text) {
  if (!text.starts_with('#')) return std::nullopt;
  // The "0x" has to be skipped, as reading stops at the first character that is no digit and "x"
  // would leave 0. "#0x80ff0000" gives 0x80ff0000, while "#" alone gives 0, not nothing.
  return read_surface_bytes(text.substr(starts_with_ignoring_case(text, "#0x") ? 3 : 1));
}

}  // namespace tova
