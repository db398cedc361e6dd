// Cuts an MPEG program stream, transport stream or bare video stream, fed in chunks, into packets
// of one elementary stream each. The first chunk decides which of the three it is. It cannot fail:
// bytes that belong to no packet are passed over.
#pragma once

#include <array>
#include <optional>

#include "base/byte_source.h"
#include "base/result.h"
#include "base/types.h"

namespace tova {

enum class PacketKind : u8 { Video, Audio, Private };

struct DemuxPacket {
  PacketKind kind = PacketKind::Video;
  ByteSpan data;           // valid until the next `feed`
  std::optional<u64> pts;  // in 90 kHz ticks
};

class PsDemuxer {
 public:
  // A good size to feed: enough to tell the container by, and little to keep a copy of.
  static constexpr size_t kChunkSize = 16384;

  void feed(ByteSpan chunk);

  // No more will be fed, so a last packet without a length is complete.
  void flush() { flushed_ = true; }

  // The next packet that the bytes fed so far complete.
  std::optional<DemuxPacket> next_packet();

  // What it keeps in memory: a packet without a length waits whole for its end.
  u64 held_bytes() const { return buffer_.capacity(); }

 private:
  enum class ContainerKind : u8 { Undecided, Elementary, Transport, Program };

  ContainerKind detect_container() const;
  ByteSpan unread() const { return ByteSpan(buffer_).subspan(read_); }
  ByteSpan take(size_t count);

  std::optional<DemuxPacket> next_program_packet();
  std::optional<size_t> program_packet_size();
  std::optional<DemuxPacket> next_transport_packet();
  std::optional<DemuxPacket> open_transport_packet(ByteSpan packet);

  Bytes buffer_;
  size_t read_ = 0;
  size_t searched_ = 0;  // how far past `read_` the end of an unbounded packet is known not to be
  ContainerKind container_ = ContainerKind::Undecided;
  std::array<std::optional<u16>, 3> pids_;  // by `PacketKind`
  bool flushed_ = false;
};

// The strict reading of a whole program stream that a soundtrack needs before it trusts the
// demultiplexer, which passes over what it cannot use and tells no two audio streams apart: every
// byte lies in a pack or a packet, and there is one audio stream at the most.
Result<> check_program_stream(const ByteSource& stream);

}  // namespace tova
