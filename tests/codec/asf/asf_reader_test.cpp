/*
 * Builds small ASF files in memory, parses their headers, reads them object by object and compares
 * the outcome with short strings. AsfFile lays out the header and packets, bytes() turns them into
 * a file, and objects_of drains one stream of it. The header has to be parsed first, because
 * AsfStreamReader takes it along with the bytes. The last test does the same with recorded files,
 * checking times and sizes instead of contents.
 */
#include "codec/asf/asf_stream_reader.h"
#include "support/asf_file.h"
#include "support/media.h"
#include "support/results.h"

namespace tova::test {
namespace {

using testing::ElementsAre;

Bytes text(std::string_view letters) { return {letters.begin(), letters.end()}; }

// "data@time", with a star for a key frame, or an error's text.
std::vector<std::string> objects_of(const Bytes& file, u8 stream = 1) {
  AsfStreamReader reader(file, parse_asf_header(file).value(), stream);
  std::vector<std::string> seen;
  // An error is noted and reading goes on; the loop ends when next_object gives an empty result.
  // The reader must therefore reach that end after an error too, or this would not return.
  for (auto next = reader.next_object(); !next || *next; next = reader.next_object()) {
    seen.push_back(!next ? next.error().text()
                         : fmt::format("{}@{}{}", as_chars((*next)->data), (*next)->pts_ms,
                                       (*next)->key_frame ? "*" : ""));
  }
  return seen;
}

TEST(AsfHeader, RefusesDamage) {
  // Overwrites eight little-endian bytes. Offset 46 is the size of the first object inside the
  // header, which starts at 30; 126 is the maximum packet size, and 134 the start of the object
  // after the header.
  const auto patched = [](size_t offset, u64 value) {
    Bytes file = AsfFile{}.bytes();
    store_le(&file[offset], value);
    return error_of(parse_asf_header(file));
  };
  EXPECT_EQ(patched(0, 1), "Invalid data: Not an ASF file");
  EXPECT_EQ(patched(46, 23), "Invalid data: ASF object size < 24");
  EXPECT_EQ(patched(46, ~u64{0} - 29), "I/O error: invalid seek");  // would wrap round to 0
  EXPECT_EQ(patched(126, 0), "Invalid data: ASF max packet size is 0");
  EXPECT_EQ(patched(134, 0), "Invalid data: Expected ASF Data Object after header");

  const Bytes file = AsfFile{.audio_streams = {{.extradata = Bytes(10)}}}.bytes();
  // The file has no packets, so it ends with the data object's file id, packet count and reserved
  // bytes, 16 + 8 + 2 = 26, which the loop leaves out.
  for (size_t size = 0; size < file.size() - 26; ++size) {
    EXPECT_EQ(error_of(parse_asf_header(ByteSpan(file).first(size))),
              "I/O error: unexpected end of data");
  }
}

TEST(AsfHeader, DurationLeavesOutThePreroll) {
  const auto duration = [](u64 ticks, u32 preroll) {
    return parse_asf_header(AsfFile{.preroll_ms = preroll, .play_duration = ticks}.bytes())
        ->duration_ms;
  };
  EXPECT_EQ(duration(0, 1000), std::nullopt);
  // A tick is 100 ns, so these are 3000 ms less the preroll. A preroll beyond the play time gives
  // 0 instead of wrapping below it.
  EXPECT_EQ(duration(30'000'000, 1000), 2000U);
  EXPECT_EQ(duration(30'000'000, 5000), 0U);
}

TEST(AsfReader, JoinsFragmentsAndDropsWhatCannotBeWhole) {
  AsfFile file{.preroll_ms = 100};
  // The numbers are time, offset in the object and object size, then the stream, with 0x80 marking
  // a key frame. "lost" starts at offset 4 of an object whose beginning never came.
  file.add_packet(
      {{text("lost"), 0, 4, 8}, {text("ab"), 150, 0, 6, 0x81}, {text("other"), 0, 0, 0, 2}});
  // The tail arrives before the middle, and the joined object keeps the time of its first
  // fragment: 150 - 100 = 50. "early" lies before the preroll and is held at 0.
  file.add_packet({{text("ef"), 160, 4, 6}, {text("cd"), 170, 2, 6}, {text("early"), 40}});
  file.add_packet(
      {{text("huge"), 0, 0, 0xFFFFFFFF}, {text("too long"), 0, 0, 3}, {text("z"), 300}});
  EXPECT_THAT(objects_of(file.bytes()), ElementsAre("abcdef@50*", "early@0", "z@200"));
  EXPECT_THAT(objects_of(file.bytes(), 2), ElementsAre("other@0"));
}

TEST(AsfReader, UndoesAudioSpread) {
  AsfFile file{.audio_streams = {{.stream_number = 1, .spread = {6, 2, 2}}}};
  // Twelve bytes are two runs of three two-byte chunks, and the output takes a chunk from either
  // run in turn: Aa, Dd, Bb, Ee. Eight bytes do not fill 6 x 2, so that object stays as it is.
  file.add_packet({{text("AaBbCcDdEeFf")}, {text("AaBbCcDd")}});
  EXPECT_THAT(objects_of(file.bytes()), ElementsAre("AaDdBbEeCcFf@0*", "AaBbCcDd@0*"));
}

TEST(AsfReader, StopsBeforeTheIndexAndAtACutPacket) {
  AsfFile file;
  file.add_packet({{text("one")}});
  file.add_packet({{text("two")}});
  Bytes bytes = file.bytes();
  // A valid packet behind the data would come out as a third object if the reader went on to the
  // end of the bytes.
  bytes.insert(bytes.end(), file.packets[0].begin(), file.packets[0].end());
  bytes.resize(bytes.size() + 128);
  EXPECT_THAT(objects_of(bytes), ElementsAre("one@0", "two@0"));
  bytes.resize(file.bytes().size() - 1);
  EXPECT_THAT(objects_of(bytes), ElementsAre("one@0"));
}

TEST(AsfReader, ReadsEachFormOfPacket) {
  // In the first byte, bit 0 announces several payloads, bits 3-4 give the width of the padding
  // length and bits 5-6 that of the packet length. Thus 60 asks for a four-byte length where two
  // bytes are left. In the case before it, the payload lengths have width 0, so no payload can be
  // read.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      // A lone payload without replicated data, before padding.
      {"08 5D 02 000000000000  01 00 00000000 00 6162 0000", {"ab@0"}},
      // A compressed payload, whose last part is too short to be a payload of its own.
      {"00 5D 000000000000  01 00 0A000000 01 05  026162 0163 0164", {"ab@10*", "c@15*", "d@20*"}},
      // A last payload may reach into the padding, but no further.
      {"09 5D 01 000000000000 41  01 00 00000000 00 02 6162", {"ab@0"}},
      {"09 5D 01 000000000000 41  01 00 00000000 00 03 6162", {}},
      // Four bytes of replicated data mean nothing, and end the packet.
      {"01 5D 000000000000 42  01 00 00000000 00 01 61  01 00 00000000 04 00000000 01 62", {"a@0"}},
      {"01 5D 000000000000 01  01 00 00000000 00 61", {}},
      {"60 5D 0000", {"Invalid data: ASF packet truncated"}},
  };
  for (const auto& [hex, expected] : cases) {
    const Bytes packet = from_hex(hex);
    const AsfFile file{.packets = {packet}, .packet_size = static_cast<u32>(packet.size())};
    EXPECT_EQ(objects_of(file.bytes()), expected) << hex;
  }
}

TEST(AsfReader, ReadsRealFilesToTheirEnd) {
  for (const char* name :
       {"wma2-64k.wma", "wma2-176k.wma", "wma2-mono-16k.wma", "wma2-silence.wma",
        "wmapro-silence.wma", "unsupported-lossless.wma", "wmv1-160x120.wmv", "wmv1-176x144.wmv",
        "wmv3-intro.wmv", "wmv3-numbers.wmv", "wmv3-stereo.wmv", "unsupported-video.asf",
        "wma1-with-unsupported-video.asf", "truncated.wma"}) {
    SCOPED_TRACE(name);
    MEDIA_OR_SKIP(file, name);
    const AsfHeader header = parse_asf_header(file).value();
    // A file cut short ends quietly with its last whole packet.
    const bool cut = std::string_view(name) == "truncated.wma";
    const double end_ms = cut ? 614 : static_cast<double>(header.duration_ms.value());
    const auto read_all = [&](u8 stream, size_t unit) {
      AsfStreamReader reader(file, header, stream);
      u32 last_ms = 0;
      while (const auto object = reader.next_object().value()) {
        EXPECT_EQ(object->data.size() % unit, 0U);
        // The exchange stores the new time and yields the previous one, so times may repeat but
        // not go back.
        EXPECT_GE(object->pts_ms, std::exchange(last_ms, object->pts_ms));
      }
      // The last object starts somewhat before the end of the file, hence the margin; the cut file
      // has to match exactly.
      EXPECT_NEAR(last_ms, end_ms, cut ? 0 : 1800);
    };
    ASSERT_EQ(header.audio_streams.size(), 1U);
    read_all(header.audio_streams[0].stream_number, header.audio_streams[0].block_align);
    for (const AsfVideoStream& video : header.video_streams) read_all(video.stream_number, 1);
  }
}

}  // namespace
}  // namespace tova::test
