// Small MPEG streams made by hand, and the shortest way from a file to its frames.
#pragma once

#include "codec/mpeg/decoder.h"
#include "codec/mpeg/demuxer.h"

namespace tova::test {

inline Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) {
    for (const u8 byte : part) all.push_back(byte);
  }
  return all;
}

// MPEG-1, 16 x 16: an I picture of luma 235, then a P picture that makes it 232.
inline const Bytes kSequence = {0, 0, 1, 0xB3, 0x01, 0x00, 0x10, 0x13, 0xFF, 0xFF, 0xE0, 0x18};
// The first eight bytes are the picture header. Tests cut there to put other extensions or slices
// behind it, so the border must stay in place.
inline const Bytes kIPicture = {0, 0, 1, 0,    0,    0x0F, 0xFF, 0xF8, 0,
                                0, 1, 1, 0x0B, 0xFB, 0x5D, 0x29, 0x48, 0x88};
inline const Bytes kPPicture = {0, 0, 1, 0, 0,    0x57, 0xFF, 0xF8, 0x80,
                                0, 0, 1, 1, 0x43, 0xFF, 0x77, 0x70};

inline const Bytes kPack = {0, 0, 1, 0xBA, 0x21, 0, 1, 0, 1, 0x80, 0, 1};

// A packet with an MPEG-1 header.
inline Bytes pes_packet(u8 stream, const Bytes& payload, std::optional<u64> pts = std::nullopt) {
  const auto byte = [](u64 value) { return static_cast<u8>(value); };
  // The 33 bits of the stamp are spread over five bytes as 3, 15 and 15 bits, with a marker bit of
  // 1 after each group. 90000 becomes 21 00 05 BF 21 in hex.
  const Bytes header = pts ? Bytes{byte(0x21 | (*pts >> 29 & 0x0E)), byte(*pts >> 22),
                                   byte(*pts >> 14 | 1), byte(*pts >> 7), byte(*pts << 1 | 1)}
                           : Bytes{0x0F};
  // The length field has 16 bits, so header and payload together may not pass 65535 bytes.
  const size_t length = header.size() + payload.size();
  return joined({{0, 0, 1, stream, byte(length >> 8), byte(length)}, header, payload});
}

struct DecodedVideo {
  std::vector<SharedMpeg2Frame> frames;
  std::string error;
};

// Frames decoded before an error are kept, and the error stays set even if later chunks succeed.
// An empty file gives neither frames nor an error.
inline DecodedVideo decode_file(ByteSpan file, size_t chunk_size = PsDemuxer::kChunkSize) {
  PsDemuxer demuxer;
  Mpeg2Decoder decoder;
  DecodedVideo video;
  for (size_t at = 0; at < file.size(); at += chunk_size) {
    const bool last = at + chunk_size >= file.size();
    demuxer.feed(file.subspan(at, std::min(chunk_size, file.size() - at)));
    // The demuxer is flushed before its packets are drained and the decoder after it has been fed
    // them, so the tail of the file still reaches the last picture.
    if (last) demuxer.flush();
    while (const auto packet = demuxer.next_packet()) {
      if (packet->kind == PacketKind::Video) decoder.feed(packet->data, packet->pts);
    }
    if (last) decoder.flush();
    auto frame = decoder.next_frame();
    for (; frame && *frame; frame = decoder.next_frame()) video.frames.push_back(*frame);
    if (!frame) video.error = frame.error().text();
  }
  return video;
}

}  // namespace tova::test
