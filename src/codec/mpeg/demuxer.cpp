/*
 * Collects fed bytes in one buffer and cuts packets from its unread part. The first feed settles
 * the container, and from then on each request goes to the program reader, the transport reader,
 * or straight out as video. Both readers strip the packet header where they can parse one and pass
 * on its time stamp. Unfinished packets stay in the buffer until more bytes or a flush complete
 * them. A separate strict check walks a whole program stream unit by unit and fails at the first
 * thing that does not fit.
 */
#include "codec/mpeg/demuxer.h"

#include <algorithm>

#include "codec/mpeg/pes_header.h"
#include "codec/mpeg/start_code.h"

namespace tova {
namespace {

using namespace mpeg;

constexpr size_t kTransportPacketSize = 188;
constexpr u8 kSyncByte = 0x47;
constexpr size_t kPackSearchRange = 4096;
constexpr size_t kMpeg1PackSize = 12;
constexpr size_t kMpeg2PackSize = 14;

// A packet's size from its length field; nothing when the field is 0, as only video may leave it.
std::optional<size_t> bounded_packet_size(ByteSpan packet) {
  const size_t length = packet_length(packet);
  return length != 0 ? std::optional(kPacketPrefixSize + length) : std::nullopt;
}

Result<size_t> pack_size(ByteSpan pack) {
  if (pack.size() <= kStartCodeSize) return fail("truncated MPEG pack");
  // The byte after the start code tells the versions apart: MPEG-1 packs have a fixed size, while
  // MPEG-2 packs end in up to seven stuffing bytes, counted by the low three bits of their last
  // fixed byte. A last byte of 0xFB gives 14 + 3 = 17.
  if (pack[kStartCodeSize] < 0x40) return kMpeg1PackSize;
  if (pack.size() < kMpeg2PackSize) return fail("truncated MPEG-2 pack");
  return kMpeg2PackSize + (pack[kMpeg2PackSize - 1] & 7u);
}

Result<size_t> unit_size(ByteSpan unit) {
  if (!has_start_prefix(unit)) return fail("invalid MPEG program stream boundary");
  if (unit.size() < kStartCodeSize) return fail("truncated MPEG start code");
  if (unit[3] == kProgramEndCode) return kStartCodeSize;
  if (unit[3] == kPackCode) return pack_size(unit);
  if (unit.size() < kPacketPrefixSize) return fail("truncated MPEG packet length");
  if (const auto size = bounded_packet_size(unit)) return *size;
  if (!is_video_stream(unit[3])) return fail("unbounded non-video MPEG packet");
  return find_container_code(unit, kPacketPrefixSize).value_or(unit.size());
}

// A video packet without a length runs to the next code of the container, or to the end.
Result<u64> unbounded_unit_size(ForwardWindow& window, u64 offset, u64 rest) {
  constexpr size_t kSearched = 64 * 1024;
  u64 base = offset;
  // The first search starts behind the packet's own prefix, so that its start code is not taken
  // for its end. Later rounds start at 0, because the base has by then moved to the first place
  // where a code could still begin, even one cut by the window's edge.
  size_t from = kPacketPrefixSize;
  while (true) {
    const ByteSpan bytes = TOVA_TRY(window.at(base, from + kSearched));
    if (const auto end = find_container_code(bytes, from)) return base + *end - offset;
    if (base + bytes.size() >= offset + rest) return rest;
    const size_t resume = resume_point(bytes, from);
    base += resume;
    from = 0;
  }
}

std::optional<PacketKind> kind_of_stream(u8 code) {
  if (is_video_stream(code)) return PacketKind::Video;
  if (is_audio_stream(code)) return PacketKind::Audio;
  if (code == kPrivateStream1) return PacketKind::Private;
  return std::nullopt;
}

// What follows the header, unless that is nothing. Without a header, `fallback`.
std::optional<DemuxPacket> payload_of(PacketKind kind, ByteSpan packet, ByteSpan fallback) {
  const auto header = parse_pes_header(packet);
  if (!header) return DemuxPacket{kind, fallback};
  if (header->length == packet.size()) return std::nullopt;
  return DemuxPacket{kind, packet.subspan(header->length), header->pts};
}

}  // namespace

void PsDemuxer::feed(ByteSpan chunk) {
  // Dropping the read bytes moves the rest to the front, which is why packets handed out earlier
  // end here. `searched_` counts from `read_`, so it stays right.
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(std::exchange(read_, 0)));
  buffer_.insert(buffer_.end(), chunk.begin(), chunk.end());
  if (container_ == ContainerKind::Undecided) container_ = detect_container();
}

PsDemuxer::ContainerKind PsDemuxer::detect_container() const {
  // Transport is tried first and needs sync bytes at 0, 188 and 376, so a first chunk under 564
  // bytes is never taken for it. Undecided is never returned, so the choice is made once.
  if (buffer_.size() >= 3 * kTransportPacketSize && buffer_[0] == kSyncByte &&
      buffer_[kTransportPacketSize] == kSyncByte &&
      buffer_[2 * kTransportPacketSize] == kSyncByte) {
    return ContainerKind::Transport;
  }
  const auto pack = find_start_code(buffer_, 0, [](u8 code) { return code == kPackCode; });
  return pack && *pack < kPackSearchRange ? ContainerKind::Program : ContainerKind::Elementary;
}

ByteSpan PsDemuxer::take(size_t count) {
  const ByteSpan taken = unread().first(count);
  read_ += count;
  // An empty take must keep the search progress: the program reader takes 0 bytes each time it
  // returns to a packet still waiting for its end.
  if (count != 0) searched_ = 0;
  return taken;
}

std::optional<DemuxPacket> PsDemuxer::next_packet() {
  if (unread().empty()) return std::nullopt;
  if (container_ == ContainerKind::Program) return next_program_packet();
  if (container_ == ContainerKind::Transport) return next_transport_packet();
  return DemuxPacket{PacketKind::Video, take(unread().size())};
}

std::optional<DemuxPacket> PsDemuxer::next_program_packet() {
  while (const auto start = find_start_code(unread(), 0)) {
    take(*start);
    const u8 code = unread()[3];
    const auto kind = kind_of_stream(code);
    // The filler streams are passed over whole, as their bytes may look like start codes.
    if (!kind && code != kPaddingStream && code != kPrivateStream2) {
      // Only the start code is skipped, so the search goes on inside the unit, as for a pack
      // header, whose size is not needed here.
      take(kStartCodeSize);
      continue;
    }
    const auto size = program_packet_size();
    // `read_` still points at the packet's start code, so the next call begins with the same
    // packet.
    if (!size) return std::nullopt;
    const ByteSpan packet = take(*size);
    if (!kind) continue;
    if (auto payload = payload_of(*kind, packet, packet.subspan(kStartCodeSize))) return payload;
  }
  // No start code is left, but the last bytes may be the beginning of one and are kept for the
  // next chunk.
  take(resume_point(unread(), 0));
  return std::nullopt;
}

std::optional<size_t> PsDemuxer::program_packet_size() {
  const ByteSpan bytes = unread();
  if (bytes.size() < kPacketPrefixSize) return std::nullopt;
  if (const auto size = bounded_packet_size(bytes)) {
    // A packet with a length waits for all its bytes, even after a flush; only one without a
    // length may end with the stream.
    return *size <= bytes.size() ? size : std::nullopt;
  }
  const size_t from = std::max(searched_, kPacketPrefixSize);
  if (const auto end = find_container_code(bytes, from)) return end;
  searched_ = resume_point(bytes, from);
  return flushed_ ? std::optional(bytes.size()) : std::nullopt;
}

std::optional<DemuxPacket> PsDemuxer::next_transport_packet() {
  while (true) {
    const ByteSpan bytes = unread();
    // Skips to the next sync byte, or past everything when there is none. A partial packet then
    // waits with its sync byte in front.
    take(static_cast<size_t>(std::ranges::find(bytes, kSyncByte) - bytes.begin()));
    if (unread().size() < kTransportPacketSize) return std::nullopt;
    if (auto payload = open_transport_packet(take(kTransportPacketSize))) return payload;
  }
}

// The program tables are never read: the first PID seen to carry each kind of stream is taken.
std::optional<DemuxPacket> PsDemuxer::open_transport_packet(ByteSpan packet) {
  const auto pid = static_cast<u16>((packet[1] & 0x1F) << 8 | packet[2]);
  const bool starts_unit = (packet[1] & 0x40) != 0;
  const bool has_adaptation_field = (packet[3] & 0x20) != 0;
  const bool has_payload = (packet[3] & 0x10) != 0;
  // The adaptation field's length byte is at 4 and does not count itself: a length of 7 puts the
  // payload at 12, and 183 puts it at 188, which leaves none.
  const size_t offset = has_adaptation_field ? 5u + packet[4] : 4u;
  if (!has_payload || offset >= kTransportPacketSize) return std::nullopt;

  const ByteSpan payload = packet.subspan(offset);
  const auto pid_of = [this](PacketKind kind) -> auto& { return pids_[static_cast<size_t>(kind)]; };
  if (starts_unit && payload.size() >= kStartCodeSize && has_start_prefix(payload)) {
    const auto kind = kind_of_stream(payload[3]);
    if (kind && !pid_of(*kind)) pid_of(*kind) = pid;
  }
  for (const PacketKind kind : {PacketKind::Private, PacketKind::Audio, PacketKind::Video}) {
    // A kind without a PID yet compares unequal and is passed over.
    if (pid_of(kind) != pid) continue;
    // Only a packet that starts a unit carries a header to strip; the others continue the payload
    // and have no time stamp.
    return starts_unit ? payload_of(kind, payload, payload) : DemuxPacket{kind, payload};
  }
  return std::nullopt;
}

Result<> check_program_stream(const ByteSource& stream) {
  // Room for any unit with a length, so that each is read whole in one window.
  constexpr size_t kMostBoundedUnit = kPacketPrefixSize + 0xFFFF;
  constexpr size_t kWindow = 4 * kMostBoundedUnit;
  ForwardWindow window(stream, kWindow);
  std::optional<u8> audio_id;
  for (u64 offset = 0; offset < stream.size();) {
    const ByteSpan unit = TOVA_TRY(window.at(offset, kMostBoundedUnit));
    const u64 rest = stream.size() - offset;
    u64 size = 0;
    // Video without a length can outgrow the window, so its end is searched for piece by piece.
    // All other units can be sized from their first bytes.
    if (unit.size() >= kPacketPrefixSize && has_start_prefix(unit) && unit[3] != kPackCode &&
        unit[3] != kProgramEndCode && !bounded_packet_size(unit) && is_video_stream(unit[3])) {
      size = TOVA_TRY(unbounded_unit_size(window, offset, rest));
    } else {
      size = TOVA_TRY(unit_size(unit));
    }
    const u8 id = unit[3];
    // The first audio id is compared with itself and passes. After 0xC0, another 0xC0 passes and
    // 0xC1 fails.
    if (is_audio_stream(id) && std::exchange(audio_id, id).value_or(id) != id) {
      return fail("multiple MPEG movie audio streams are unsupported");
    }
    if (size > rest) return fail("truncated MPEG program-stream packet");
    offset += size;
  }
  return {};
}

}  // namespace tova
