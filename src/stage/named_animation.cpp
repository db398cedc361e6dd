/*
 * Reads a small binary record and starts one move, scale or fade from it. The opening bytes and a
 * minimum length choose between two layouts, which keep their delta and duration at different
 * offsets. The values are changes relative to the sprite's present state, not targets.
 */
#include "stage/named_animation.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "base/ascii.h"
#include "base/byte_io.h"
#include "base/log.h"

namespace tova {
namespace {

constexpr std::string_view kLongFormMagic = "\xFC\x13\xFD";
constexpr std::string_view kShortFormMagic = "\xFD\x03";
constexpr size_t kLongFormBytes = 26;
constexpr size_t kShortFormBytes = 16;
constexpr float kSmallestScale = 0.01f;

enum class Property : u8 { Position = 0, Scale = 2, Alpha = 3 };

// Reads without a bounds check. The length tests in `apply_named_animation_property` cover it: the
// furthest read ends at byte 20 of at least 26, or at byte 10 of at least 16.
i32 number_at(ByteSpan record, size_t offset) { return load_le<i32>(record.data() + offset); }

float float_at(ByteSpan record, size_t offset) {
  return static_cast<float>(number_at(record, offset));
}

u32 duration_at(ByteSpan record, size_t offset) {
  return static_cast<u32>(std::max(number_at(record, offset), 1));
}

bool fade_by(SpriteStore& store, const Sprite& sprite, i32 delta, u32 duration_ms) {
  // The sum is made in 64 bits and then clamped, so alpha 200 plus 100 gives 255 and a large delta
  // cannot overflow.
  return fade_sprite_alpha(store, sprite.handle, saturate<u8>(i64{sprite.alpha()} + delta),
                           duration_ms);
}

bool apply_long_form(SpriteStore& store, const Sprite& sprite, ByteSpan record) {
  const u8 property = record[kLongFormMagic.size()];
  switch (static_cast<Property>(property)) {
    case Property::Position: {
      const Vec3f by{float_at(record, 4), float_at(record, 8), float_at(record, 12)};
      return move_sprite_over_time(store, sprite.handle, by, duration_at(record, 16));
    }
    case Property::Scale: {
      // The percentage is added to the present scale: 1.0 with -30 aims at 0.7, and with -150
      // stops at the smallest scale.
      const float target = std::max(kSmallestScale, sprite.scale + float_at(record, 4) / 100);
      return scale_sprite_over_time(store, sprite.handle, target, duration_at(record, 8));
    }
    case Property::Alpha:
      return fade_by(store, sprite, number_at(record, 4), duration_at(record, 8));
  }
  // Reached for a property byte that matches no case, such as 1; the sprite stays as it was.
  TOVA_TRACE("[trace-sprite] unsupported named animation property={}", property);
  return false;
}

}  // namespace

bool has_ani_extension(std::string_view path) {
  // Without a separator the search gives `npos`, and adding 1 wraps to 0, so the whole path is the
  // name.
  const std::string_view name = path.substr(path.find_last_of("/\\") + 1);
  return equals_ignoring_case(name, "ani") || starts_with_ignoring_case(name, "ani_") ||
         ends_with_ignoring_case(name, ".ani");
}

Result<Asset, AssetError> find_named_animation(const AssetResolver& resolver,
                                               std::string_view name) {
  static constexpr std::string_view kSuffixes[] = {"", ".ani"};
  return resolver.resolve_asset_name(name, kSuffixes);
}

bool apply_named_animation_property(SpriteStore& store, SpriteHandle handle, ByteSpan record) {
  const Sprite* sprite = find_sprite(store, handle);
  if (!sprite) return false;
  if (record.size() >= kLongFormBytes && as_chars(record).starts_with(kLongFormMagic)) {
    return apply_long_form(store, *sprite, record);
  }
  if (record.size() >= kShortFormBytes && as_chars(record).starts_with(kShortFormMagic)) {
    // The short form holds its delta in one signed byte, so 0xF0 fades by -16.
    return fade_by(store, *sprite, static_cast<i8>(record[2]), duration_at(record, 6));
  }
  return false;
}

}  // namespace tova
