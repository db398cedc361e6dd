/*
 * Finds where a packet's payload begins and its presentation time stamp, if one is present,
 * choosing between the two header forms by the first byte after the prefix.
 */
#include "codec/mpeg/pes_header.h"

#include "codec/mpeg/start_code.h"

namespace tova::mpeg {
namespace {

constexpr size_t kStampSize = 5;
constexpr size_t kMpeg2FixedSize = 9;

// Skips the marker bits between the 3, 15 and 15 bits of the stamp: 21 00 05 BF 21 in hex gives
// 90000, one second.
u64 read_pts(ByteSpan b) {
  return u64{b[0] & 0x0Eu} << 29 | u64{b[1]} << 22 | u64{b[2] & 0xFEu} << 14 | u64{b[3]} << 7 |
         u64{b[4]} >> 1;
}

std::optional<PesHeader> parse_mpeg2_form(ByteSpan packet) {
  if (packet.size() < kMpeg2FixedSize) return std::nullopt;
  PesHeader header{kMpeg2FixedSize + packet[8]};
  if (header.length > packet.size()) return std::nullopt;
  const bool has_pts = (packet[7] & 0x80) != 0;
  // The length check above keeps all five stamp bytes inside the packet.
  if (has_pts && packet[8] >= kStampSize) header.pts = read_pts(packet.subspan(kMpeg2FixedSize));
  return header;
}

std::optional<PesHeader> parse_mpeg1_form(ByteSpan packet) {
  size_t at = kPacketPrefixSize;
  while (at < packet.size() && packet[at] == 0xFF) ++at;         // stuffing
  if (at + 2 <= packet.size() && packet[at] >> 6 == 1) at += 2;  // buffer size
  if (at == packet.size()) return std::nullopt;
  const int form = packet[at] >> 4;
  // Form 2 has one stamp and 3 has two, of which the first is read.
  if (form != 2 && form != 3) return PesHeader{packet[at] == 0x0F ? at + 1 : at};
  const size_t end = at + (form == 2 ? kStampSize : 2 * kStampSize);
  return end <= packet.size() ? PesHeader{end, read_pts(packet.subspan(at))} : PesHeader{at};
}

}  // namespace

std::optional<PesHeader> parse_pes_header(ByteSpan packet) {
  // At least one byte must follow the prefix, as `packet[6]` is read next.
  if (packet.size() <= kPacketPrefixSize || !has_start_prefix(packet)) return std::nullopt;
  return packet[6] >> 6 == 2 ? parse_mpeg2_form(packet) : parse_mpeg1_form(packet);
}

}  // namespace tova::mpeg
