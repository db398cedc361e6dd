// Reads one stream of an ASF file as whole media objects, in order, a packet at a time, from the
// file where it lies: what the reader holds is one packet and the fragments of the object that it
// is assembling. Nothing is allocated for a whole object until all of it has arrived, so a false
// size costs no memory.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "base/byte_source.h"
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
  // `header` is what `parse_asf_header` made of the file. Nothing past `end` is read.
  AsfStreamReader(SharedByteSource file, const AsfHeader& header, u8 stream_number,
                  std::optional<u64> end = std::nullopt);
  // `file` must outlive the reader.
  AsfStreamReader(ByteSpan file, const AsfHeader& header, u8 stream_number)
      : AsfStreamReader(source_over(file), header, stream_number) {}

  // The next object, or nothing at the end and ever after. An error costs one packet; one in
  // reading the file ends the stream.
  WmvResult<std::optional<MediaObject>> next_object();

  // What the reader keeps in memory now.
  u64 held_bytes() const;

 private:
  // A fragment of an object, copied out of its packet, which the next packet replaces.
  struct Fragment {
    u32 offset;
    Bytes data;
  };

  void add_payload(const AsfPayload& payload);
  MediaObject object_of(const AsfPayload& first, Bytes data) const;
  void finish_object();

  SharedByteSource file_;
  u64 next_packet_;  // the offset of the next packet to read
  u64 packets_end_;
  Bytes packet_;  // what the file was read into
  u32 packet_size_;
  u32 min_packet_size_;
  u32 preroll_ms_;
  u8 stream_number_;
  std::optional<AsfSpread> audio_spread_;  // present for every audio stream

  std::optional<AsfPayload> first_fragment_;  // gives the unfinished object its size and time
  std::vector<Fragment> fragments_;
  u64 received_ = 0;
  std::deque<MediaObject> queue_;
};

}  // namespace tova
