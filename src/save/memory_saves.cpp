#include "save/memory_saves.h"

namespace tova {
namespace {

template <typename Visit>
void for_each_picture(const SaveSnapshot& save, Visit visit) {
  visit(save.thumbnail.pixels);
  for (const SavedSprite& sprite : save.sprites) {
    visit(sprite.texture.pixels);
    visit(sprite.filter_base_rgba);
  }
  for (const SavedButton& button : save.buttons) visit(button.texture.pixels);
  if (const auto& image = save.sprite_links.target_image) visit(image->pixels);
}

}  // namespace

Result<> hold_memory_save(std::map<i32, SharedSnapshot>& saves, i32 slot, SharedSnapshot snapshot,
                          const std::set<const u8*>& scene) {
  std::set<const u8*> counted = scene;
  u64 held = 0;
  const auto count = [&](const SharedPixels& pixels) {
    if (counted.insert(pixels.data()).second) held += pixels.size();
  };
  for_each_picture(*snapshot, count);
  for (const auto& [other, save] : saves) {
    if (other != slot) for_each_picture(*save, count);
  }
  if (held > kMemorySavesBudgetBytes) {
    return fail("the saves held in memory would keep {} MiB of pictures, more than {} MiB",
                held >> 20, kMemorySavesBudgetBytes >> 20);
  }
  saves[slot] = std::move(snapshot);
  return {};
}

}  // namespace tova
