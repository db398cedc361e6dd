#include "gfx/filters.h"

#include "base/arithmetic.h"
#include "gfx/blur.h"
#include "gfx/pixel.h"
#include "gfx/sepia_table.h"

namespace tova {
namespace {

enum FilterCode : u32 { kUnfiltered, kSepiaTone, kGrey, kSmooth, kNegative };

constexpr u32 blur_code(u32 level) { return level << 8 | 5; }
constexpr u32 kSoftBlur = blur_code(kBlurLevels + 1);
constexpr u32 kSoftBlurLevel = 2;

// The last two change no pixel, but saves hold them.
constexpr std::array<u32, 16> kCodes = {kUnfiltered,  kSepiaTone,   kGrey,        kSmooth,
                                        kNegative,    blur_code(1), blur_code(2), blur_code(3),
                                        blur_code(4), blur_code(5), blur_code(6), blur_code(7),
                                        blur_code(8), kSoftBlur,    0xFFFFFFFF,   0x4A31D4};

u32 luminance(u32 pixel) {
  return (3 * channel_of(pixel, kRed) + 6 * channel_of(pixel, kGreen) + channel_of(pixel, kBlue)) /
         10;
}

template <typename Recolor>
void recolor(SpriteSurface& surface, Recolor change) {
  const std::span<u8> bytes = surface.edit();
  for (size_t i = 0; i < bytes.size(); i += kBytesPerPixel) {
    store_pixel(&bytes[i], change(load_pixel(&bytes[i])));
  }
}

void filter_surface(SpriteSurface& surface, u32 code) {
  switch (code) {
    case kSepiaTone:
      return recolor(surface,
                     [](u32 p) { return swap_red_blue(kSepia[luminance(p)]) | (p & kAlphaBits); });
    case kGrey:
      return recolor(surface, [](u32 p) { return luminance(p) * 0x010101 | (p & kAlphaBits); });
    case kSmooth: return smooth_pixels(surface.edit(), surface.size());
    case kNegative:
      return recolor(surface, [](u32 p) { return p & kAlphaBits ? ~p | kAlphaBits : p; });
    case kSoftBlur: return blur_pixels(surface.edit(), surface.size(), kSoftBlurLevel);
  }
  const u32 level = code >> 8;
  if (code == blur_code(level) && level >= 1 && level <= kBlurLevels) {
    blur_pixels_at_half_size(surface.edit(), surface.size(), level);
  }
}

}  // namespace

u32 filter_code(i32 value) {
  return static_cast<u32>(value) < kCodes.size() ? kCodes[value] : kUnfiltered;
}

void apply_sprite_filter(SpriteStore& store, SpriteHandle handle, u32 code) {
  SpriteSurface* surface = find_sprite_surface(store, handle);
  if (!surface) return;
  find_sprite(store, handle)->filter_kind = code;
  if (code != kUnfiltered) {
    store.unfiltered_surfaces.try_emplace(handle, *surface);
    filter_surface(*surface, code);
    return;
  }
  auto kept = take_from(store.unfiltered_surfaces, handle);
  if (!kept || kept->size() != surface->size()) return;
  surface->pixels = std::move(kept->pixels);
  surface->mark_edited();
}

u64 filter_work_bytes(u32 code, PixelSize size) {
  const u64 bytes = u64{size.width} * size.height * kBytesPerPixel;
  const u32 level = code >> 8;
  const bool blur = code == blur_code(level) && level >= 1 && level <= kBlurLevels;
  // A blur of level 8 at half size takes about as long as touching each byte twice; a little more
  // is charged, and more for the soft blur, which is at full size.
  u64 passes = 1;
  if (code == kSmooth) passes = 2;
  if (code == kSoftBlur) passes = 1 + 2 * kSoftBlurLevel;
  if (blur) passes = 1 + level / 4;
  return saturating_mul(bytes, passes);
}

SharedPixels sprite_store_snapshot_entry(const SpriteStore& store, SpriteHandle handle) {
  const SpriteSurface* surface = find_sprite_surface(store, handle);
  const SpriteSurface* kept = find_in(store.unfiltered_surfaces, handle);
  return surface && kept && kept->size() == surface->size() ? kept->pixels : SharedPixels();
}

bool restore_sprite_surface(SpriteStore& store, SpriteHandle handle, u32 filter_kind,
                            SharedPixels unfiltered) {
  Sprite* sprite = find_sprite(store, handle);
  if (!sprite) return false;
  sprite->filter_kind = filter_kind;
  store.unfiltered_surfaces.erase(handle);
  const SpriteSurface* surface = find_in(store.surfaces, sprite->surface);
  if (surface && unfiltered.size() == surface->pixels.size()) {
    SpriteSurface& kept = store.unfiltered_surfaces[handle] = *surface;
    kept.pixels = std::move(unfiltered);
  }
  return true;
}

}  // namespace tova
