/*
 * Keeps one entry for each texture id across frames. A draw calls `find` first and, if that gives
 * nothing, `reserve` for room to write its samples; `end_frame` then drops unused entries and
 * readies the rest for the next frame.
 */
#include "gfx/sampled_sprites.h"

#include "gfx/scanline.h"

namespace tova {

bool SampledSprites::Key::operator==(const Key& other) const {
  return texture.pixels.shares_with(other.texture.pixels) && texture.width == other.texture.width &&
         texture.height == other.texture.height && src == other.src && dst == other.dst &&
         canvas == other.canvas && skips_transparent == other.skips_transparent;
}

const SampledSprites::Samples* SampledSprites::find(SceneTextureId id, const Key& key) {
  Entry& entry = entries_[id];
  const bool same = entry.key == key;
  // The first draw of the frame owns the entry, so a later one with another key must not replace
  // it.
  if (entry.asked && !same) return nullptr;
  entry.asked = true;
  if (!same) {
    entry.key = key;
    // The old buffer stays allocated, for `reserve` to reuse.
    entry.kept = false;
  }
  return entry.kept ? &entry.samples : nullptr;
}

SampledSprites::Samples* SampledSprites::reserve(SceneTextureId id, PixelRect area) {
  Entry& entry = entries_[id];
  if (entry.kept || !entry.asked) return nullptr;
  // The sampler writes whole vectors, so each row has room to spare.
  const size_t stride = static_cast<size_t>(area.width()) + kRowPadding;
  const size_t words = stride * static_cast<size_t>(area.height());
  // This entry's own buffer is left out, as it is about to be resized or released.
  const size_t others = bytes() - entry.samples.pixels.capacity() * sizeof(u32);
  if (others + words * sizeof(u32) > kSampledSpritesBudgetBytes) {
    entry.samples = {};
    return nullptr;
  }
  Samples& samples = entry.samples;
  samples.area = area;
  samples.stride = stride;
  samples.spans.assign(static_cast<size_t>(area.height()), {});
  samples.pixels.resize(words);
  entry.kept = true;
  return &samples;
}

void SampledSprites::end_frame() {
  // Erasing must come before the flags are reset, or every entry would go.
  std::erase_if(entries_, [](const auto& entry) { return !entry.second.asked; });
  for (auto& [id, entry] : entries_) entry.asked = false;
}

size_t SampledSprites::bytes() const {
  size_t total = 0;
  for (const auto& [id, entry] : entries_) total += entry.samples.pixels.capacity() * sizeof(u32);
  return total;
}

}  // namespace tova
