// The texts that a script makes while it runs. The bank never holds more than a save can.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/types.h"

namespace tova {

// As a string operand, this value is the empty text...
inline constexpr u32 kEmptyString = 0x0FFFFFFF;
// ...and a value with this bit is a bank handle, whose low 28 bits are a slot.
inline constexpr u32 kBankHandleBit = 0x10000000;

constexpr bool is_bank_handle(u32 value) { return (value & kBankHandleBit) != 0; }

class StringBank {
 public:
  static constexpr size_t kMaxStrings = 65536;
  static constexpr size_t kMaxStringBytes = size_t{1} << 20;
  static constexpr size_t kMaxTotalBytes = size_t{64} << 20;

  StringBank() = default;
  StringBank(std::vector<std::string> texts, u64 alloc_cursor);

  // Null when the value is no bank handle or lies past the last slot.
  const std::string* find(u32 handle) const;

  // Stores the text when `handle` is a bank handle, growing the bank to reach its slot. Gives false
  // when the text was dropped; past a limit, that comes with a warning, once until a text fits.
  bool set_string_slot(u32 handle, std::string text);

  // Stores the text in a new last slot and gives its handle.
  std::optional<u32> add_runtime_string(std::string text);

  // Stores the text in the slot of `handle`, or in a new one when that is no bank handle. Gives the
  // handle under which it stands, or that of the empty text when it was dropped.
  u32 store_or_add(u32 handle, std::string text);

  // The handle of the next of sixteen scratch slots, emptied.
  u32 allocate_scratch();

  const std::vector<std::string>& texts() const { return texts_; }
  u32 string_alloc_cursor() const { return string_alloc_cursor_; }

 private:
  std::vector<std::string> texts_;
  size_t total_bytes_ = 0;
  u32 string_alloc_cursor_ = 0;
  bool refusal_told_ = false;
};

}  // namespace tova
