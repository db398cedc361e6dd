// The header of an ASF file: its streams, and where its data packets lie.
#pragma once

#include <optional>
#include <vector>

#include "base/byte_source.h"
#include "base/types.h"
#include "codec/wmv_error.h"

namespace tova {

// Audio spread: `span` virtual packets are sent with their chunks interleaved, so that a lost
// packet costs many short gaps and not one long one. A span below 2 means that there is none.
struct AsfSpread {
  u16 virtual_packet_len = 0;
  u16 virtual_chunk_len = 0;
  u8 span = 0;

  bool interleaves() const {
    return span > 1 && virtual_chunk_len != 0 && virtual_packet_len % virtual_chunk_len == 0 &&
           virtual_packet_len / virtual_chunk_len > 1;
  }
};

struct AsfAudioStream {
  u8 stream_number = 0;
  u16 format_tag = 0;
  u16 channels = 0;
  u32 sample_rate = 0;
  u32 bit_rate = 0;
  u16 block_align = 0;
  u16 bits_per_sample = 0;
  Bytes extradata;
  AsfSpread spread;
};

struct AsfVideoStream {
  u8 stream_number = 0;
  u32 width = 0;
  u32 height = 0;
  u32 fourcc = 0;  // the first letter in the lowest byte
  Bytes extradata;
};

struct AsfHeader {
  std::optional<u64> duration_ms;  // without the preroll
  std::vector<AsfVideoStream> video_streams;
  std::vector<AsfAudioStream> audio_streams;
  u64 first_packet_pos = 0;
  u64 packet_count = 0;     // 0 when the writer did not know it
  u32 max_packet_size = 0;  // every packet takes this many bytes of the file
  u32 min_packet_size = 0;
  u32 preroll_ms = 0;
};

WmvResult<AsfHeader> parse_asf_header(ByteSpan file);
// The same, reading only the header and the start of the data that follows it. A header larger than
// `kMaxAsfHeaderBytes`, far more than its streams' descriptions take, is refused before it is read.
WmvResult<AsfHeader> parse_asf_header(const ByteSource& file);
inline constexpr u64 kMaxAsfHeaderBytes = u64{64} << 20;

}  // namespace tova
