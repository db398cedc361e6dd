/*
 * Makes slot records on demand, asking the hold budget only when the slot has none yet.
 */
#include "stage/sprite_slots.h"

#include <fmt/format.h>

namespace tova {

SpriteSlot* SpriteSlots::make(i32 slot, HoldBudget& budget, std::string_view maker) {
  if (SpriteSlot* record = find(slot)) return record;
  const Result<> admitted = budget.try_admit(HoldBound::SpriteSlots, u64{records_.size()} + 1);
  if (!admitted) {
    budget.warn_refused(HoldBound::SpriteSlots, fmt::format("{} slot={}", maker, slot),
                        admitted.error());
    return nullptr;
  }
  // Map nodes stay put, so the pointer holds until the slot is erased.
  return &records_[slot];
}

}  // namespace tova
