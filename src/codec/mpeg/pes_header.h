// The header of a packetized elementary stream packet, in its MPEG-1 and its MPEG-2 form.
#pragma once

#include <optional>

#include "base/types.h"

namespace tova::mpeg {

// Time stamps count 90 kHz ticks in 33 bits.
inline constexpr u64 kTicksPerSecond = 90000;
inline constexpr u64 kStampMask = (u64{1} << 33) - 1;

// The start code and the length field.
inline constexpr size_t kPacketPrefixSize = 6;

inline size_t packet_length(ByteSpan packet) { return size_t{packet[4]} << 8 | packet[5]; }

struct PesHeader {
  size_t length = 0;  // from the start code; never more than the packet holds
  std::optional<u64> pts;
};

std::optional<PesHeader> parse_pes_header(ByteSpan packet);

}  // namespace tova::mpeg
