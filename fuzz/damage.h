// For files that are too long or too strict to be found by chance: the input damages a good one.
#pragma once

#include "base/byte_io.h"

namespace tova {

// A SYSTEM.INI for a game that is quick to draw.
inline constexpr std::string_view kSmallScreen = "[graphics]\ndef_cg_width=8\ndef_cg_height=6\n";

// Each word of `edits` holds an offset in its low three bytes, and in the top one what goes there.
inline Bytes damaged(Bytes file, ByteSpan edits) {
  for (ByteReader in(edits); in.remaining() >= sizeof(u32);) {
    const u32 edit = in.read<u32>();
    file[(edit & 0xFFFFFF) % file.size()] = static_cast<u8>(edit >> 24);
  }
  return file;
}

}  // namespace tova
