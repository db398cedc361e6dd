/*
 * Picks the file name from an image index entry and works the entry's adjustments into a sprite's
 * initial values.
 */
#include "stage/sprite_style.h"

#include "base/arithmetic.h"
#include "stage/sprite_slots.h"

namespace tova {
namespace {

constexpr u32 kHasTint = 1U << 19;

}  // namespace

std::string indexed_image_name(const GraphicEntry* entry, std::string_view name) {
  const auto file = entry ? graphic_entry_file_name(entry->image_file) : std::nullopt;
  return file && !file->empty() ? *file : std::string(name);
}

void apply_sprite_style_override(SpriteInit& init, const GraphicEntry& entry) {
  // Two steps lower the base by 268; the arithmetic stops at the integer limits instead of
  // overflowing.
  init.priority_base =
      saturating_sub(init.priority_base, saturating_mul(entry.priority_steps, kPriorityLaneStep));
  init.pos.x += static_cast<float>(entry.dx);
  init.pos.y += static_cast<float>(entry.dy);
  if (entry.scale_percent > 0) init.scale *= static_cast<float>(entry.scale_percent) / 100;
  // The tint replaces the colour and is made opaque.
  if (entry.flags & kHasTint) init.color = 0xFF000000 | entry.tint;
}

}  // namespace tova
