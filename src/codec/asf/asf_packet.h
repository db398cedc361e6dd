// Takes one ASF data packet apart into its payloads, without copying them.
#pragma once

#include <optional>
#include <vector>

#include "base/types.h"
#include "codec/wmv_error.h"

namespace tova {

// A media object, or a fragment of one.
struct AsfPayload {
  u8 stream_number = 0;
  bool key_frame = false;
  u32 presentation_ms = 0;         // the preroll is still in it
  std::optional<u32> object_size;  // absent when the payload stands for itself
  u32 offset = 0;                  // of `data` in its object
  ByteSpan data;
};

// A malformed packet gives the payloads before the fault. Only a field that runs off the end of the
// packet is an error.
WmvResult<std::vector<AsfPayload>> read_asf_data_packet(ByteSpan packet, u32 min_packet_size);

}  // namespace tova
