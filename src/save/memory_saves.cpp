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

Result<> check_memory_budget(const SaveSnapshot& adding, const HeldSnapshots& held,
                             const std::set<const u8*>& scene) {
  std::set<const u8*> counted = scene;
  u64 kept = 0;
  const auto count = [&](const SharedPixels& pixels) {
    if (counted.insert(pixels.data()).second) kept += pixels.size();
  };
  for_each_picture(adding, count);
  for (const SaveSnapshot* save : held) for_each_picture(*save, count);
  const u64 budget = hold_limit(HoldBound::HeldSaves).limit;
  if (kept > budget) return tl::unexpected(HoldBudget::refusal(HoldBound::HeldSaves, kept, budget));
  return {};
}

Result<> hold_memory_save(std::map<i32, SharedSnapshot>& saves, i32 slot, SharedSnapshot snapshot,
                          HeldSnapshots also_held, const std::set<const u8*>& scene) {
  for (const auto& [other, save] : saves) {
    if (other != slot) also_held.push_back(save.get());
  }
  TOVA_TRY(check_memory_budget(*snapshot, also_held, scene));
  saves[slot] = std::move(snapshot);
  return {};
}

HeldSnapshots held_snapshots(const std::map<i32, SharedSnapshot>& saves) {
  HeldSnapshots held;
  for (const auto& [slot, save] : saves) held.push_back(save.get());
  return held;
}

}  // namespace tova
