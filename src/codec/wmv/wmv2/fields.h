// How WMV2 reads its fields. It is lenient where the data ends: a missing flag is 0, and a number
// is the bits that are there.
#pragma once

#include "base/prefix_code.h"

namespace tova::wmv::wmv2 {

inline i32 read_field(BitReader& bits, unsigned count) {
  return static_cast<i32>(
      bits.read(static_cast<unsigned>(std::min<size_t>(count, bits.remaining()))));
}

// The codes 0, 10 and 11; 0 when cut short.
inline int read_012(BitReader& bits) {
  if (!bits.read_flag() || bits.remaining() == 0) return 0;
  return 1 + bits.read_flag();
}

// Nothing when the bits begin no code, or end inside one.
inline std::optional<i32> read_code(BitReader& bits, const PrefixCode& code) {
  const auto symbol = code.read(bits);
  return bits.overrun() ? std::nullopt : symbol;
}

}  // namespace tova::wmv::wmv2
