/*
 * Rewrites a sprite's pixels in place by a numeric code and keeps one unfiltered copy beside them
 * in the picture store. filter_code maps a script's small number to such a code;
 * apply_sprite_filter first asks whether the copy is admitted, then records the code, keeps the
 * copy and filters. Later filters work on the already filtered pixels, while the copy stays that
 * of the first. For saves, sprite_store_snapshot_entry and restore_sprite_surface carry the copy
 * and leave the surface's own pixels alone.
 */
#include "gfx/filters.h"

#include <fmt/format.h>

#include <optional>

#include "base/arithmetic.h"
#include "gfx/blur.h"
#include "gfx/pixel.h"
#include "gfx/sepia_table.h"

namespace tova {
namespace {

enum FilterCode : u32 { kUnfiltered, kSepiaTone, kGrey, kSmooth, kNegative };

constexpr u32 blur_code(u32 level) { return level << 8 | 5; }

// The level of a blur at half size.
std::optional<u32> blur_level(u32 code) {
  const u32 level = code >> 8;
  // Rebuilding the code rejects a wrong low byte: 0x305 is level 3, but 0x304 also shifts down to
  // 3 and is refused.
  if (code != blur_code(level) || level < 1 || level > kBlurLevels) return std::nullopt;
  return level;
}
// One past the last half-size level, so blur_level never takes it for one of them.
constexpr u32 kSoftBlur = blur_code(kBlurLevels + 1);
constexpr u32 kSoftBlurLevel = 2;

// The last two change no pixel, but saves hold them.
constexpr std::array<u32, 16> kCodes = {kUnfiltered,  kSepiaTone,   kGrey,        kSmooth,
                                        kNegative,    blur_code(1), blur_code(2), blur_code(3),
                                        blur_code(4), blur_code(5), blur_code(6), blur_code(7),
                                        blur_code(8), kSoftBlur,    0xFFFFFFFF,   0x4A31D4};

u32 luminance(u32 pixel) {
  // The weights add up to 10, so white gives 2550 / 10 = 255 and the result stays within 0 to 255.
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
      // Fully transparent pixels stay; any other turns opaque as it is inverted, so 0x80102030
      // becomes 0xFFEFDFCF.
      return recolor(surface, [](u32 p) { return p & kAlphaBits ? ~p | kAlphaBits : p; });
    case kSoftBlur: return blur_pixels(surface.edit(), surface.size(), kSoftBlurLevel);
  }
  if (const auto level = blur_level(code)) {
    blur_pixels_at_half_size(surface.edit(), surface.size(), *level);
  }
}

// The last codes keep the pixels as they are.
bool changes_pixels(u32 code) {
  // Must list every code that filter_surface acts on, since the others are let through without
  // asking for admission.
  return code == kSepiaTone || code == kGrey || code == kSmooth || code == kNegative ||
         code == kSoftBlur || blur_level(code);
}

}  // namespace

u32 filter_code(i32 value) {
  // The cast turns negative values into huge ones, so -1 and 16 both give kUnfiltered; 5 gives
  // 0x105.
  return static_cast<u32>(value) < kCodes.size() ? kCodes[value] : kUnfiltered;
}

bool apply_sprite_filter(SpriteStore& store, SpriteHandle handle, u32 code, std::string_view what) {
  const SpriteSurface* surface = find_sprite_surface(store, handle);
  if (!surface) return false;
  const bool keeps_them = !store.pictures.unfiltered().contains(handle);
  if (code != kUnfiltered) {
    // The unfiltered pixels stay beside the filtered ones, which are a copy of them.
    if (changes_pixels(code) && !admits_pixel_edit(store, handle, keeps_them, what)) return false;
    find_sprite(store, handle)->filter_kind = code;
    if (keeps_them) store.pictures.put_unfiltered(handle, *surface);
    filter_surface(*edit_sprite_surface(store, handle), code);
    return true;
  }
  find_sprite(store, handle)->filter_kind = code;
  auto kept = store.pictures.take_unfiltered(handle);
  // A copy of another size no longer fits the surface; it has been taken out of the store and is
  // dropped, and the pixels stay filtered.
  if (!kept || kept->size() != surface->size()) return true;
  const auto edit = edit_sprite_surface(store, handle);
  edit->pixels = std::move(kept->pixels);
  edit->mark_edited();
  return true;
}

u64 filter_work_bytes(u32 code, PixelSize size) {
  const u64 bytes = u64{size.width} * size.height * kBytesPerPixel;
  const auto level = blur_level(code);
  // A blur of level 8 at half size takes about as long as touching each byte twice; a little more
  // is charged, and more for the soft blur, which is at full size.
  u64 passes = 1;
  if (code == kSmooth) passes = 2;
  if (code == kSoftBlur) passes = 1 + 2 * kSoftBlurLevel;
  // Levels 1 to 3 cost one pass and level 8 costs three: 100x50 pixels at level 8 count as 60000
  // bytes.
  if (level) passes = 1 + *level / 4;
  return saturating_mul(bytes, passes);
}

SharedPixels sprite_store_snapshot_entry(const SpriteStore& store, SpriteHandle handle) {
  const SpriteSurface* surface = find_sprite_surface(store, handle);
  const SpriteSurface* kept = find_in(store.pictures.unfiltered(), handle);
  return surface && kept && kept->size() == surface->size() ? kept->pixels : SharedPixels();
}

bool restore_sprite_surface(SpriteStore& store, SpriteHandle handle, u32 filter_kind,
                            SharedPixels unfiltered) {
  Sprite* sprite = find_sprite(store, handle);
  if (!sprite) return false;
  sprite->filter_kind = filter_kind;
  store.pictures.take_unfiltered(handle);
  const SpriteSurface* surface = find_sprite_surface(store, handle);
  if (!surface || unfiltered.size() != surface->pixels.size()) return true;
  SpriteSurface kept = *surface;
  kept.pixels = std::move(unfiltered);
  if (!admits_picture(
          store, kept,
          fmt::format("the unfiltered pixels of a loaded {}x{} sprite", kept.width, kept.height))) {
    // The sprite still keeps its filter code, but code 0 will then find no copy and leave the
    // pixels as they are.
    return true;
  }
  store.pictures.put_unfiltered(handle, std::move(kept));
  return true;
}

}  // namespace tova
