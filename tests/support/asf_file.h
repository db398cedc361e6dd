// Writes small ASF files, a packet at a time.
#pragma once

#include <vector>

#include "base/byte_io.h"
#include "codec/asf/asf_header.h"
#include "support/bytes.h"

namespace tova::test {

struct AsfFragment {
  Bytes data;
  u32 presentation_ms = 0;
  u32 offset = 0;
  u32 object_size = 0;  // 0 for the size of `data`
  u8 stream = 1;        // 0x80 marks a key frame
};

struct AsfFile {
  std::vector<AsfAudioStream> audio_streams;
  std::vector<Bytes> packets;  // each is filled up to `packet_size`
  u32 packet_size = 128;
  u32 preroll_ms = 0;
  u64 play_duration = 0;

  // With one fragment, 12 bytes of packet header and 17 of fragment header come first, so the
  // default 128 bytes hold up to 99 bytes of data. Each further fragment costs another 17 bytes.
  void add_packet(const std::vector<AsfFragment>& fragments) {
    ByteWriter packet;
    packet.append(from_hex("82 0000 01 5D")).zeros(6);
    packet.write<u8>(static_cast<u8>(0x80 | fragments.size()));
    for (const AsfFragment& fragment : fragments) {
      const auto length = static_cast<u16>(fragment.data.size());
      // The 8 counts the bytes of the two words that follow, the object size and the presentation
      // time.
      packet.write<u8>(fragment.stream).zeros(1).write<u32>(fragment.offset).write<u8>(8);
      packet.write<u32>(fragment.object_size == 0 ? length : fragment.object_size);
      packet.write<u32>(fragment.presentation_ms).write<u16>(length).append(fragment.data);
    }
    packets.push_back(packet.take());
  }

  Bytes bytes() const {
    ByteWriter properties;
    properties.zeros(32).write<u64>(packets.size()).write<u64>(play_duration).zeros(8);
    properties.write<u64>(preroll_ms).zeros(4).write<u32>(packet_size).write<u32>(packet_size);
    ByteWriter header;
    header.zeros(6).append(object("A1DCAB8C47A9CF118EE400C00C205365", properties.zeros(4)));
    for (const AsfAudioStream& stream : audio_streams) header.append(stream_object(stream));
    ByteWriter data;
    data.zeros(26);
    // No packet may be larger than `packet_size`: the subtraction is unsigned and would wrap to a
    // huge count of zeros.
    for (const Bytes& packet : packets) data.append(packet).zeros(packet_size - packet.size());
    return ByteWriter()
        .append(object("3026B2758E66CF11A6D900AA0062CE6C", header))
        .append(object("3626B2758E66CF11A6D900AA0062CE6C", data))
        .take();
  }

 private:
  // An object's length includes its own head, 16 bytes of GUID and 8 of length, hence the 24.
  static Bytes object(std::string_view guid, const ByteWriter& body) {
    return ByteWriter()
        .append(from_hex(guid))
        .write<u64>(24 + body.size())
        .append(body.bytes())
        .take();
  }

  static Bytes stream_object(const AsfAudioStream& stream) {
    const auto extra = static_cast<u16>(stream.extradata.size());
    ByteWriter body;
    body.append(from_hex("409E69F84D5BCF11A8FD00805F5C442B")).zeros(24);
    // The first length covers the format block: 18 fixed bytes, from `format_tag` to the size of
    // the extra data, and then the extra data. The second covers the spread values, 1 + 2 + 2
    // bytes, and the three zeros at the end. A field added to either part has to be counted here.
    body.write<u32>(18U + extra).write<u32>(8).write<u16>(stream.stream_number).zeros(4);
    body.write<u16>(stream.format_tag).write<u16>(stream.channels).write<u32>(stream.sample_rate);
    body.write<u32>(stream.bit_rate / 8).write<u16>(stream.block_align).write<u16>(16);
    body.write<u16>(extra).append(stream.extradata).write<u8>(stream.spread.span);
    body.write<u16>(stream.spread.virtual_packet_len).write<u16>(stream.spread.virtual_chunk_len);
    return object("9107DCB7B7A9CF118EE600C00C205365", body.zeros(3));
  }
};

}  // namespace tova::test
