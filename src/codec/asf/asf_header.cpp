/*
 * Reads the ASF header into stream descriptions, timing and the position of the first data packet.
 * The file is a chain of objects, each a GUID and a size ahead of its body; the parser walks the
 * header's sub-objects by those sizes, picks out file and stream properties, and passes over the
 * others. Field readers don't check each read: the walk tests the reader once after each object,
 * and a failure discards the whole header. The overload for a byte source first finds out how much
 * to load, then runs the same parser.
 */
#include "codec/asf/asf_header.h"

#include <cstdlib>

#include "base/arithmetic.h"
#include "base/byte_io.h"

namespace tova {
namespace {

struct Guid {
  u32 first;
  u16 second;
  u16 third;
  u64 rest;  // its eight bytes in the order in which a GUID is written

  bool operator==(const Guid&) const = default;
};

constexpr Guid kHeaderObject{0x75B22630, 0x668E, 0x11CF, 0xA6D9'00AA0062CE6C};
constexpr Guid kDataObject{0x75B22636, 0x668E, 0x11CF, 0xA6D9'00AA0062CE6C};
constexpr Guid kFileProperties{0x8CABDCA1, 0xA947, 0x11CF, 0x8EE4'00C00C205365};
constexpr Guid kStreamProperties{0xB7DC0791, 0xA9B7, 0x11CF, 0x8EE6'00C00C205365};
constexpr Guid kAudioMedia{0xF8699E40, 0x5B4D, 0x11CF, 0xA8FD'00805F5C442B};
constexpr Guid kVideoMedia{0xBC19EFC0, 0x5B4D, 0x11CF, 0xA8FD'00805F5C442B};

// A GUID of 16 bytes and a size of 8; the size counts these 24 bytes too.
constexpr u64 kObjectHeaderSize = 24;
// Behind the header object's 24 bytes come a 4-byte count of sub-objects and 2 reserved bytes. The
// count is not used; the walk ends by position.
constexpr u64 kFirstSubObjectPos = 30;
// The 24 bytes of every object, then a file id (16), a packet count (8) and 2 reserved bytes.
constexpr u64 kDataObjectHeaderSize = 50;
constexpr u64 kTicksPerMs = 10'000;

tl::unexpected<WmvError> io_error(std::string message) {
  return tl::unexpected(WmvError{WmvError::Kind::Io, std::move(message)});
}

WmvResult<> check_all_read(const ByteReader& reader) {
  if (reader.failed()) return io_error("unexpected end of data");
  return {};
}

// The first three fields are stored little-endian but the last eight bytes in written order, hence
// the swap after a little-endian read. The braces matter: they guarantee that the reads run left
// to right, which function arguments would not.
Guid read_guid(ByteReader& reader) {
  return {reader.read<u32>(), reader.read<u16>(), reader.read<u16>(),
          __builtin_bswap64(reader.read<u64>())};
}

Bytes read_bytes(ByteReader& reader, u64 length) {
  const ByteSpan bytes = reader.take(length);
  return {bytes.begin(), bytes.end()};
}

struct Object {
  Guid guid;
  u64 end;
  ByteReader body;  // counts from the start of the file, and may run on beyond `end`
};

WmvResult<Object> read_asf_object_header(ByteSpan file, u64 start) {
  ByteReader reader(file);
  reader.skip(start);
  const Guid guid = read_guid(reader);
  const u64 size = reader.read<u64>();
  TOVA_TRY(check_all_read(reader));
  // Also keeps the walk moving: with a size of 0 the next position would be the same one again.
  if (size < kObjectHeaderSize) return invalid_data("ASF object size < 24");
  // Catches a sum that wraps past 64 bits, which would send the walk backwards. An end beyond the
  // file is not caught here but by the next header read.
  if (start + size < start) return io_error("invalid seek");
  return Object{guid, start + size, reader};
}

void read_file_properties(ByteReader& reader, AsfHeader& header) {
  reader.skip(32);  // file id, file size, creation date
  header.packet_count = reader.read<u64>();
  const u64 play_duration = reader.read<u64>();
  reader.skip(8);  // send duration
  header.preroll_ms = static_cast<u32>(reader.read<u64>());
  reader.skip(4);  // flags
  header.min_packet_size = reader.read<u32>();
  header.max_packet_size = reader.read<u32>();
  reader.skip(4);  // maximum bit rate

  header.duration_ms.reset();
  if (play_duration != 0) {
    // The play duration is in units of 100 ns and includes the preroll: 50,000,000 with a preroll
    // of 3000 ms gives 5000 - 3000 = 2000 ms. A preroll longer than the duration gives 0.
    header.duration_ms = saturating_sub<u64>(play_duration / kTicksPerMs, header.preroll_ms);
  }
}

AsfSpread read_spread(Object& object) {
  constexpr u64 kSpreadSize = 8;
  ByteReader& reader = object.body;
  AsfSpread spread;
  // Both positions count from the start of the file, so they compare directly. An object without
  // room for the 8 bytes has no spread.
  if (reader.position() + kSpreadSize > object.end) return spread;
  spread.span = reader.read<u8>();
  spread.virtual_packet_len = reader.read<u16>();
  spread.virtual_chunk_len = reader.read<u16>();
  reader.skip(3);  // the silence data and its length
  if (spread.span > 1 && !spread.interleaves()) spread.span = 0;
  return spread;
}

AsfAudioStream read_audio_stream(Object& object, u8 stream_number, u32 format_size) {
  constexpr u32 kSizeWithExtradata = 18;
  ByteReader& reader = object.body;
  // Taken before any field is read, since the position moves with each read.
  const u64 format_end = reader.position() + format_size;
  AsfAudioStream stream{.stream_number = stream_number};
  stream.format_tag = reader.read<u16>();
  stream.channels = reader.read<u16>();
  stream.sample_rate = reader.read<u32>();
  // The file gives bytes per second.
  stream.bit_rate = reader.read<u32>() * 8;
  stream.block_align = reader.read<u16>();
  stream.bits_per_sample = reader.read<u16>();
  // The fixed fields take 16 bytes and the extradata length 2 more; a shorter format has no length
  // to read.
  if (format_size >= kSizeWithExtradata) stream.extradata = read_bytes(reader, reader.read<u16>());
  if (format_end < object.end) {
    // Spread data starts where the format is declared to end, even if the extradata stopped short
    // of that.
    reader.skip(saturating_sub<u64>(format_end, reader.position()));
    stream.spread = read_spread(object);
  }
  return stream;
}

AsfVideoStream read_video_stream(ByteReader& reader, u8 stream_number) {
  constexpr u16 kBitmapInfoSize = 40;
  AsfVideoStream stream{.stream_number = stream_number};
  reader.skip(9);  // encoded width and height, flags
  const u16 format_size = reader.read<u16>();
  reader.skip(4);  // the size of the bitmap info
  stream.width = reader.read<u32>();
  // A negative height marks a top-down picture. Widening first matters for -2147483648, whose
  // absolute value doesn't fit in an `i32`.
  stream.height = static_cast<u32>(std::abs(i64{reader.read<i32>()}));
  reader.skip(4);  // planes, bit count
  stream.fourcc = reader.read<u32>();
  reader.skip(20);  // image size, resolutions, palette sizes
  // The format size includes the 40 bytes of bitmap info, so 44 leaves 4 bytes of extradata and 40
  // or less leaves none.
  stream.extradata = read_bytes(reader, saturating_sub(format_size, kBitmapInfoSize));
  return stream;
}

void read_stream_properties(Object& object, AsfHeader& header) {
  ByteReader& reader = object.body;
  const Guid type = read_guid(reader);
  reader.skip(24);  // error correction type, time offset
  const u32 format_size = reader.read<u32>();
  reader.skip(4);  // error correction data length
  // Only the low 7 bits hold the number; the others are flags.
  const u8 stream_number = reader.read<u16>() & 0x7F;
  reader.skip(4);  // reserved
  if (type == kAudioMedia) {
    header.audio_streams.push_back(read_audio_stream(object, stream_number, format_size));
  } else if (type == kVideoMedia) {
    header.video_streams.push_back(read_video_stream(reader, stream_number));
  }
}

}  // namespace

WmvResult<AsfHeader> parse_asf_header(ByteSpan file) {
  const Object header_object = TOVA_TRY(read_asf_object_header(file, 0));
  if (header_object.guid != kHeaderObject) return invalid_data("Not an ASF file");

  AsfHeader header;
  u64 position = kFirstSubObjectPos;
  while (position < header_object.end) {
    Object object = TOVA_TRY(read_asf_object_header(file, position));
    if (object.guid == kFileProperties) read_file_properties(object.body, header);
    if (object.guid == kStreamProperties) read_stream_properties(object, header);
    TOVA_TRY(check_all_read(object.body));
    // Goes by the declared size, however much of the body was read, so unknown objects and
    // trailing fields are skipped.
    position = object.end;
  }

  if (TOVA_TRY(read_asf_object_header(file, position)).guid != kDataObject) {
    return invalid_data("Expected ASF Data Object after header");
  }
  header.first_packet_pos = position + kDataObjectHeaderSize;
  // Packets are counted by dividing by this size. It is also still 0 when the header had no file
  // properties.
  if (header.max_packet_size == 0) return invalid_data("ASF max packet size is 0");
  return header;
}

WmvResult<AsfHeader> parse_asf_header(const ByteSource& file) {
  Bytes buffer;
  const auto first = file.read(0, kObjectHeaderSize, buffer);
  if (!first) return io_error(first.error().message());
  const auto size = read_le<u64>(*first, 16);
  if (size && *size > kMaxAsfHeaderBytes) {
    return invalid_data("ASF header of {} bytes is larger than the {} that a header may take",
                        *size, kMaxAsfHeaderBytes);
  }
  // Loads the data object's header as well, because the parser checks its GUID. If the file is too
  // short to hold a size, 24 bytes are asked for again and the parser reports the failure.
  const u64 head = size ? *size + kDataObjectHeaderSize : kObjectHeaderSize;
  const auto bytes = file.read(0, head, buffer);
  if (!bytes) return io_error(bytes.error().message());
  return parse_asf_header(*bytes);
}

}  // namespace tova
