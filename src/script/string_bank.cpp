#include "script/string_bank.h"

#include <utility>

#include "base/log.h"

namespace tova {
namespace {

constexpr u32 kSlotMask = kBankHandleBit - 1;
constexpr u32 kScratchSlots = 16;

}  // namespace

StringBank::StringBank(std::vector<std::string> texts, u64 alloc_cursor)
    : texts_(std::move(texts)), string_alloc_cursor_(alloc_cursor % kScratchSlots) {
  for (const std::string& text : texts_) total_bytes_ += text.size();
}

const std::string* StringBank::find(u32 handle) const {
  const u32 slot = handle & kSlotMask;
  return is_bank_handle(handle) && slot < texts_.size() ? &texts_[slot] : nullptr;
}

bool StringBank::set_string_slot(u32 handle, std::string text) {
  if (!is_bank_handle(handle)) return false;
  const u32 slot = handle & kSlotMask;
  const size_t replaced = slot < texts_.size() ? texts_[slot].size() : 0;
  const size_t total = total_bytes_ - replaced + text.size();
  if (slot >= kMaxStrings || text.size() > kMaxStringBytes || total > kMaxTotalBytes) {
    // A script that does this in a loop must not fill the log: the warning comes once, and again
    // only after a text has fitted.
    if (!std::exchange(refusal_told_, true)) {
      TOVA_WARN(log::kRuntime, "string bank limit reached; dropping {} bytes for slot {}",
                text.size(), slot);
    }
    return false;
  }
  refusal_told_ = false;
  if (slot >= texts_.size()) texts_.resize(slot + 1);
  // Swapped, not assigned: a short text would otherwise keep the long one's storage, uncounted.
  texts_[slot].swap(text);
  total_bytes_ = total;
  return true;
}

std::optional<u32> StringBank::add_runtime_string(std::string text) {
  const u32 handle = kBankHandleBit | static_cast<u32>(texts_.size());
  if (!set_string_slot(handle, std::move(text))) return std::nullopt;
  return handle;
}

u32 StringBank::store_or_add(u32 handle, std::string text) {
  if (!is_bank_handle(handle)) return add_runtime_string(std::move(text)).value_or(kEmptyString);
  return set_string_slot(handle, std::move(text)) ? handle : kEmptyString;
}

u32 StringBank::allocate_scratch() {
  const u32 handle = kBankHandleBit | string_alloc_cursor_;
  string_alloc_cursor_ = (string_alloc_cursor_ + 1) % kScratchSlots;
  set_string_slot(handle, {});
  return handle;
}

}  // namespace tova
