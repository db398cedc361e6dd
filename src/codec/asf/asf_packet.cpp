/*
 * Parses one ASF data packet in a single forward pass. The packet header fixes the field widths,
 * where the data ends and how many payloads follow; each payload is then read with those widths
 * and appended as a view into the packet. Two kinds of stop exist: a false result ends the parse
 * and keeps the payloads so far, while a field cut off by the packet's end is an error and drops
 * them. A parser serves one packet only, as its state is never reset.
 */
#include "codec/asf/asf_packet.h"

#include "base/arithmetic.h"
#include "base/byte_io.h"

namespace tova {
namespace {

constexpr u8 kHasErrorCorrection = 0x80;
constexpr u8 kErrorCorrectionLength = 0x0F;
constexpr u8 kMultiplePayloads = 0x01;
constexpr u8 kPayloadCount = 0x3F;
constexpr u8 kKeyFrame = 0x80;
constexpr u8 kStreamNumber = 0x7F;

constexpr u32 kLongestPacket = 0x1FFFFFFF;
constexpr size_t kSendTimeAndDurationSize = 6;
constexpr i64 kShortestPayload = 6;
constexpr u32 kCompressedReplicatedSize = 1;
// An object size and a presentation time, 4 bytes each; further replicated bytes are skipped.
constexpr u32 kPlainReplicatedSize = 8;

// Most numbers in a packet have their width given by two bits of a flags byte.
enum class Width { Absent, Byte, Word, Dword };

// The enumerators must stay in the order of the two-bit codes. Flags 0x10 at shift 3 give 2, a
// `Word`.
Width width_at(u8 flags, int shift) { return static_cast<Width>(flags >> shift & 3); }

class PacketParser {
 public:
  explicit PacketParser(ByteSpan packet) : packet_size_(packet.size()), reader_(packet) {}

  WmvResult<std::vector<AsfPayload>> parse(u32 min_packet_size) {
    bool more = TOVA_TRY(read_packet_header(min_packet_size));
    for (; more && payload_count_ > 0 && remaining() >= kShortestPayload; --payload_count_) {
      more = TOVA_TRY(read_payload());
    }
    // Without the move the member would be copied, as it is not a local variable.
    return std::move(payloads_);
  }

 private:
  // The functions that give a bool say whether the packet can be read any further.

  WmvResult<bool> read_packet_header(u32 min_packet_size) {
    // Only peeked at: without error correction this byte is already the length flags. With it, the
    // low four bits give the bytes to skip after it, so 0x82 skips 3 in all.
    const u8 first = read_le<u8>(reader_.rest(), 0).value_or(0);
    if (first & kHasErrorCorrection) reader_.skip(1 + (first & kErrorCorrectionLength));
    const u8 length_flags = reader_.read<u8>();
    property_flags_ = reader_.read<u8>();
    if (reader_.failed()) return false;

    const Width length_width = width_at(length_flags, 5);
    const u64 length =
        length_width == Width::Absent ? packet_size_ : TOVA_TRY(read_field(length_width));
    TOVA_TRY(read_field(width_at(length_flags, 1)));  // sequence
    const u32 padding = TOVA_TRY(read_field(width_at(length_flags, 3)));
    if (length > kLongestPacket || padding >= length) return false;
    data_end_ = static_cast<i64>(length - padding);
    // A packet declared shorter than the minimum has its shortfall counted as padding. Length
    // 3000, padding 100 and minimum 3200 put the data end at 2900 and allow payloads 100 + 200 =
    // 300 bytes beyond it.
    allowance_ = static_cast<i64>(padding + saturating_sub<u64>(min_packet_size, length));

    reader_.skip(kSendTimeAndDurationSize);
    // Without this flag the defaults hold: one payload, with no length field of its own.
    if (length_flags & kMultiplePayloads) {
      const u8 payload_flags = reader_.read<u8>();
      payload_count_ = payload_flags & kPayloadCount;
      payload_length_width_ = width_at(payload_flags, 6);
    }
    return !reader_.failed();
  }

  WmvResult<bool> read_payload() {
    const u8 stream = reader_.read<u8>();
    if (reader_.failed()) return false;
    AsfPayload payload{.stream_number = static_cast<u8>(stream & kStreamNumber),
                       .key_frame = (stream & kKeyFrame) != 0};
    TOVA_TRY(read_field(width_at(property_flags_, 4)));  // media object number
    const u32 offset = TOVA_TRY(read_field(width_at(property_flags_, 2)));
    const u32 replicated_size = TOVA_TRY(read_field(width_at(property_flags_, 0)));

    const bool compressed = replicated_size == kCompressedReplicatedSize;
    const bool sized = replicated_size >= kPlainReplicatedSize;
    // Replicated data has 0 bytes, 1 (compressed) or at least 8; sizes 2 to 7 end the parse.
    if (replicated_size > remaining() || (replicated_size != 0 && !compressed && !sized))
      return false;
    ByteReader replicated(reader_.take(replicated_size));
    if (reader_.failed()) return false;

    const u64 length = TOVA_TRY(read_payload_length());
    if (length == 0) return false;
    // In a compressed payload the offset field holds the first object's time instead, and the one
    // replicated byte is the time step between objects.
    if (compressed) return split_compressed(payload, length, offset, replicated.read<u8>());

    // With no replicated data the payload keeps an absent object size and takes the last
    // presentation time given in this packet.
    if (sized) {
      payload.offset = offset;
      payload.object_size = replicated.read<u32>();
      presentation_ms_ = replicated.read<u32>();
    }
    return take_data(payload, length);
  }

  // 0 when there is no usable length.
  WmvResult<u64> read_payload_length() {
    if (!payload_length_width_) return static_cast<u64>(remaining());
    const u32 length = TOVA_TRY(read_field(*payload_length_width_));
    // Some writers count part of the last payload as padding.
    const i64 excess = std::max<i64>(length - remaining(), 0);
    // With 50 bytes left, a length of 60 needs an allowance of at least 10; it then moves the data
    // end by 10 and uses up that much, so all payloads share one allowance.
    if (excess > allowance_) return 0;
    allowance_ -= excess;
    data_end_ += excess;
    return length;
  }

  // A compressed payload is a run of small whole objects, each behind a length byte.
  bool split_compressed(AsfPayload payload, u64 length, u32 first_ms, u8 step_ms) {
    payload.key_frame = true;
    for (u32 index = 0; length > 0; ++index) {
      const u8 size = reader_.read<u8>();
      if (size == 0) return false;
      // The decrement accounts for the length byte itself. An object that claims more than is left
      // is skipped with the rest of the run, and parsing goes on with the next payload.
      if (size > --length) {
        reader_.skip(length);
        break;
      }
      length -= size;
      payload.object_size = size;
      // A first time of 1000 and a step of 40 give 1000, 1040, 1080.
      presentation_ms_ = first_ms + index * step_ms;
      if (!take_data(payload, size)) return false;
    }
    return true;
  }

  bool take_data(AsfPayload payload, u64 length) {
    payload.presentation_ms = presentation_ms_;
    payload.data = reader_.take(length);
    if (reader_.failed()) return false;
    payloads_.push_back(payload);
    return true;
  }

  WmvResult<u32> read_field(Width width) {
    u32 value = 0;
    if (width == Width::Byte) value = reader_.read<u8>();
    if (width == Width::Word) value = reader_.read<u16>();
    if (width == Width::Dword) value = reader_.read<u32>();
    if (reader_.failed()) return invalid_data("ASF packet truncated");
    return value;
  }

  // Signed, because the reader can stand beyond the data end and the result is then negative.
  i64 remaining() const { return data_end_ - static_cast<i64>(reader_.position()); }

  size_t packet_size_;
  ByteReader reader_;
  u8 property_flags_ = 0;
  int payload_count_ = 1;
  std::optional<Width> payload_length_width_;  // a lone payload takes the rest of the packet
  i64 data_end_ = 0;                           // where the padding begins
  i64 allowance_ = 0;                          // how far payloads may reach into the padding
  u32 presentation_ms_ = 0;                    // the last one given
  std::vector<AsfPayload> payloads_;
};

}  // namespace

WmvResult<std::vector<AsfPayload>> read_asf_data_packet(ByteSpan packet, u32 min_packet_size) {
  return PacketParser(packet).parse(min_packet_size);
}

}  // namespace tova
