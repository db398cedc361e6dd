// How a script names a system call: a group and an index within it.
#pragma once

#include <fmt/format.h>

#include <compare>

#include "base/types.h"

namespace tova {

// The group is the high half of the word and the index the low half: 0x00090012 is index 0x12 of
// group 0x09.
struct CallId {
  static constexpr CallId from_word(u32 word) {
    return {static_cast<u16>(word >> 16), static_cast<u16>(word)};
  }
  // The group is widened before the shift, since a u16 would be promoted to a signed int and a
  // high group would reach its sign bit.
  constexpr u32 word() const { return u32{group} << 16 | index; }

  // Compares the group first and then the index, which is also the order of the words.
  friend constexpr auto operator<=>(CallId, CallId) = default;

  u16 group = 0;
  u16 index = 0;
};

namespace call_group {
inline constexpr u16 kText = 0x02;
inline constexpr u16 kSprite = 0x03;
inline constexpr u16 kBgm = 0x04;
inline constexpr u16 kSe = 0x05;
inline constexpr u16 kSelect = 0x06;
inline constexpr u16 kWait = 0x07;
inline constexpr u16 kButton = 0x08;
inline constexpr u16 kSystem = 0x09;
inline constexpr u16 kSave = 0x0A;
inline constexpr u16 kMovie = 0x0B;
inline constexpr u16 kSystemButton = 0x0C;
inline constexpr u16 kVoice = 0x0D;
inline constexpr u16 kHistory = 0x0E;
inline constexpr u16 kDebugWindow = 0x0F;
inline constexpr u16 kEffect = 0x10;
inline constexpr u16 kAction = 0x11;
inline constexpr u16 kService = 0x12;
inline constexpr u16 kFx = 0x13;
inline constexpr u16 kRandom = 0x14;
inline constexpr u16 kThread = 0x15;
inline constexpr u16 kRun = 0x16;
inline constexpr u16 kMessage = 0x17;
// One past the highest group, so it has to grow when a group is added after kMessage.
inline constexpr u16 kCount = 0x18;
}  // namespace call_group

}  // namespace tova

template <>
struct fmt::formatter<tova::CallId> : fmt::formatter<std::string_view> {
  // Four hex digits for each half, such as ext_0009_0012.
  auto format(tova::CallId id, format_context& context) const {
    return fmt::format_to(context.out(), "ext_{:04X}_{:04X}", id.group, id.index);
  }
};
