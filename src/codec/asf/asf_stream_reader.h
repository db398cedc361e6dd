// Reads one stream of an ASF file as whole media objects, in order, a packet at a time. Nothing is
// allocated for an object until all of it has arrived, so a false size costs no memory.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "codec/asf/asf_header.h"
#include "codec/asf/asf_packet.h"

namespace tova {

// One coded picture, or one run of coded sound.
struct MediaObject {
  Bytes data;
  u32 pts_ms = 0;  // from the end of the preroll
  bool key_frame = false;
};

class AsfStreamReader {
 public:
  // `file` must outlive the reader; `header` is what `parse_asf_header` made of it.
  AsfStreamReader(ByteSpan file, const AsfHeader& header, u8 stream_number);

  // The next object, or nothing at the end and ever after. An error costs one packet.
  WmvResult<std::optional<MediaObject>> next_object();

 private:
  void add_payload(const AsfPayload& payload);
  MediaObject object_of(const AsfPayload& first, Bytes data) const;
  void finish_object();

  ByteSpan packets_;  // those not yet read
  u32 packet_size_;
  u32 min_packet_size_;
  u32 preroll_ms_;
  u8 stream_number_;
  std::optional<AsfSpread> audio_spread_;  // present for every audio stream

  std::optional<AsfPayload> first_fragment_;  // gives the unfinished object its size and time
  std::vector<AsfPayload> fragments_;
  u64 received_ = 0;
  std::deque<MediaObject> queue_;
};

}  // namespace tova
