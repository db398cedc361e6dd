/*
 * Feeds short hand-made streams to the demuxer, the video decoder and the audio header parser, and
 * compares the results with values worked out beforehand. Video tests go through decode_file,
 * which demuxes first, unless they watch when a frame appears or let frames go between calls;
 * those drive Mpeg2Decoder with feed, flush and next_frame. Headers and slices are strings of bits
 * grouped by syntax element, so adding or dropping a bit shifts everything behind it.
 */
#include <gmock/gmock.h>

#include "codec/mpeg/audio_frames.h"
#include "codec/mpeg/streams.h"
#include "support/bit_writer.h"
#include "support/log_capture.h"
#include "support/results.h"

namespace tova::test {
namespace {

using testing::Each;
using testing::ElementsAre;

Bytes unit(u8 code, std::string_view bits) {
  return joined({{0, 0, 1, code}, BitWriter().put(bits).bytes()});
}

// A sequence extension: interlaced 4:2:0, with the high bits of the size as given.
Bytes mpeg2_extension(const std::string& size_bits = "0000") {
  // size_bits holds two high bits of the width and two of the height, above the 12 bits in the
  // sequence header: 1111 turns the 16 x 16 of kSequence into 3 * 4096 + 16 = 12304 each way.
  return unit(0xB5, "0001 01001000 0 01" + size_bits + "000000000000 1 00000000 0 0000000");
}

std::vector<std::string> packets_of(PsDemuxer& demuxer) {
  std::vector<std::string> packets;
  while (const auto packet = demuxer.next_packet()) {
    // The kind's number picks the letter, so PacketKind has to keep the order video, audio,
    // private. A packet without a stamp shows 0.
    packets.push_back(fmt::format("{} {} {}", "vap"[static_cast<int>(packet->kind)],
                                  packet -> data.size(), packet->pts.value_or(0)));
  }
  return packets;
}

TEST(MpegVideo, GivesTheSameFramesHoweverTheStreamIsWrappedOrCut) {
  const Bytes bare = joined({kSequence, kIPicture, kPPicture});
  const Bytes program = joined({kPack, pes_packet(0xE0, joined({kSequence, kIPicture}), 90000),
                                kPack, pes_packet(0xE0, kPPicture)});
  // A packet length of 0 leaves the end open, so the payload runs on through the whole of the bare
  // stream.
  const Bytes unbounded = joined({kPack, {0, 0, 1, 0xE0, 0, 0, 0x80, 0, 0}, bare});
  for (const Bytes& file : {bare, joined({bare, {0, 0, 1, 0xB7}}), program, unbounded}) {
    for (size_t chunk_size = 4; chunk_size <= file.size(); ++chunk_size) {
      const DecodedVideo video = decode_file(file, chunk_size);
      ASSERT_EQ(video.frames.size(), 2u) << chunk_size;
      EXPECT_THAT(video.frames[0]->planes[0], Each(235));
      EXPECT_THAT(video.frames[1]->planes[0], Each(232));
      EXPECT_EQ(video.frames[0]->pts, file == program ? std::optional<u64>(90000) : std::nullopt);
      EXPECT_EQ(video.frames[1]->pts, std::nullopt);
    }
  }
}

// The stamp 7 arrives with two pictures in one packet. The first takes it; the other must come out
// without one, shown here as 0.
TEST(MpegVideo, AStampGoesOnlyToTheFirstPictureThatBeginsInItsPacket) {
  const DecodedVideo video =
      decode_file(joined({kPack, pes_packet(0xE0, joined({kSequence, kIPicture})),
                          pes_packet(0xE0, joined({kPPicture, kPPicture}), 7)}));
  std::vector<u64> stamps;
  for (const auto& frame : video.frames) stamps.push_back(frame->pts.value_or(0));
  EXPECT_THAT(stamps, ElementsAre(0, 7, 0));
}

TEST(MpegVideo, JoinsTwoFieldsAndPredictsTheSecondFromTheFirst) {
  const auto field = [](const Bytes& picture, const std::string& structure) {
    return joined({Bytes(picture.begin(), picture.begin() + 8),
                   unit(0xB5, "1000 0001 0001 1111 1111 00" + structure + "00000000")});
  };
  // The second field's macroblock has a zero vector, no residual and the top field as its
  // reference, so it can reach 235 only by copying the field decoded just before it.
  const DecodedVideo video =
      decode_file(joined({kSequence, mpeg2_extension(), field(kIPicture, "01"),
                          Bytes(kIPicture.begin() + 8, kIPicture.end()), field(kPPicture, "10"),
                          unit(1, "00001 0 1 001 01 0 1 1")}));
  ASSERT_EQ(video.frames.size(), 1u);
  EXPECT_EQ(video.frames[0]->height, 16u);
  // The plane has 32 rows for a height of 16, because each field codes a whole macroblock of 16
  // lines and the two are interleaved.
  EXPECT_EQ(video.frames[0]->planes[0], Bytes(16 * 32, 235));
}

TEST(MpegVideo, ExtensionsSetTheChromaFormatItsMatrixAndTheDelay) {
  // 4:2:2 without delay; then a non-intra matrix for chroma alone, of 64 throughout.
  const Bytes sequence = unit(0xB5, "0001 10000101 1 10 0000 000000000000 1 00000000 1 0000000");
  BitWriter matrix;
  matrix.put("0011 0001");
  for (int i = 0; i < 64; ++i) matrix.put(64, 8);
  const std::string luma_and_chroma = "100 10 100 10 100 10 100 10  00 10 00 10 00 10 00 10";
  const auto header = [](const Bytes& picture) { return Bytes(&picture[0], &picture[8]); };

  Mpeg2Decoder decoder;
  decoder.feed(
      joined({kSequence, sequence, header(kIPicture), unit(1, "01000 0 1 1" + luma_and_chroma),
              header(kPPicture), joined({{0, 0, 1, 0xB5}, matrix.bytes()})}));
  // The slice of the second picture has not been fed yet, so getting the first frame here shows
  // that the low-delay bit is obeyed.
  const SharedMpeg2Frame first = decoder.next_frame().value();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->planes[1], Bytes(8 * 16, 128));

  decoder.feed(unit(1, "01000 0 1 01 1010 01  10 10  10 10"));  // the first block and the last
  decoder.flush();
  const SharedMpeg2Frame second = decoder.next_frame().value();
  ASSERT_TRUE(second);
  // Level 1 becomes (2 * 1 + 1) * weight * scale / 32, where quantiser code 8 means a scale of 16.
  // The default weight 16 gives 24 and the loaded 64 gives 96; a lone DC term adds an eighth of
  // that to each sample, hence 3 and 12.
  EXPECT_EQ(second->planes[0].front(), 128 + 3);
  EXPECT_EQ(second->planes[2].back(), 128 + 12);
  EXPECT_EQ(decoder.next_frame().value(), nullptr);
}

TEST(MpegVideo, ABadHeaderEndsTheStream) {
  // Among the faults are a width of 0, a matrix announced without its bytes, and a slice for a
  // second row in a picture that has one row of macroblocks.
  const std::pair<Bytes, std::string> cases[] = {
      {kIPicture, "invalid data: picture before sequence"},
      {{0, 0, 1, 0xB3, 0, 0, 0x10}, "invalid data: sequence size"},
      {joined({kSequence, mpeg2_extension("1111")}), "invalid data: sequence size"},
      {{0, 0, 1, 0xB3, 1, 0, 0x10, 0x13, 0, 0, 0}, "invalid data: sequence marker"},
      {joined({kSequence, unit(0xB5, "0011 1")}), "invalid data: matrix"},
      {joined({kSequence, unit(0, "0000000000 100")}), "unsupported: picture type"},
      {joined({kSequence, kIPicture, unit(2, "00001 0")}), "invalid data: slice mb_y overflow"},
  };
  for (const auto& [stream, error] : cases) {
    // The good sequence and picture put behind the damage must not hide its error.
    EXPECT_EQ(decode_file(joined({stream, kSequence, kIPicture})).error, error);
  }
}

TEST(MpegVideo, ABadSliceCostsAWarningAndAMissingReferenceLeavesBlack) {
  LogCapture log;
  // The P picture lowers its reference by 3, but there is none yet, so it works on black and
  // clamps at 0. The bad slice follows a good one for the same row, whose 235 must survive.
  const DecodedVideo video =
      decode_file(joined({kSequence, kPPicture, kIPicture, unit(1, "00000 1")}));
  ASSERT_EQ(video.frames.size(), 2u);
  EXPECT_THAT(video.frames[0]->planes[0], Each(0));
  EXPECT_THAT(video.frames[1]->planes[0], Each(235));
  EXPECT_THAT(log.lines(),
              ElementsAre("Video slice decode error (row=0 pict_type=1): invalid data: qscale==0"));
}

TEST(MpegVideo, WhatNoSliceDrewIsBlackEvenInAPictureDrawnBefore) {
  LogCapture log;
  const Bytes header(kIPicture.begin(), kIPicture.begin() + 8);
  // Six flat blocks, the luma ones 136, 144, 152 and 160, the chroma ones 136 and 120.
  const Bytes whole = unit(1,
                           "00001 0 1 1  110 1000 10  110 1000 10  110 1000 10  110 1000 10"
                           "  1110 1000 10  1110 0111 10");
  // The first luma block is whole; the second stops at a code that does not exist, which leaves it
  // and the rest of the macroblock black.
  const Bytes cut = unit(1, "00001 0 1 1  110 1000 10  100 0000 0000 0000 0000 1111");
  const Bytes empty = unit(1, "00000 1");
  Mpeg2Decoder decoder;
  decoder.feed(joined({kSequence,
                       header,
                       whole,
                       header,
                       whole,
                       header,
                       whole,
                       header,
                       cut,
                       header,
                       empty,
                       {0, 0, 1, 0xB7}}));
  decoder.flush();
  // Each frame is let go before the next is asked for, so that the last pictures reuse them.
  std::vector<std::array<Bytes, 3>> planes;
  while (const auto frame = decoder.next_frame().value()) planes.push_back(frame->planes);
  ASSERT_EQ(planes.size(), 5u);
  EXPECT_EQ(planes[2][0][16 + 8], 144);
  EXPECT_EQ(planes[3][0][0], 136);
  EXPECT_EQ(planes[3][0][16 + 8], 0) << "a block after the one that failed";
  EXPECT_EQ(planes[3][0][16 * 15 + 15], 0);
  EXPECT_THAT(planes[3][1], Each(128));
  EXPECT_THAT(planes[4][0], Each(0)) << "a picture that no slice drew";
  EXPECT_THAT(planes[4][2], Each(128));
  EXPECT_EQ(log.lines().size(), 2u);

  // B pictures before any reference: their residual goes onto black, not onto the picture before.
  const Bytes b_picture = unit(0, "0000000010 011 1111111111111111 0 001 0 001 0");
  // A single level of 127 in the first luma block: (2 * 127 + 1) * 16 * 1 / 16 = 255, an eighth of
  // which rounds to 32.
  const Bytes residual = unit(1, "00001 0 1 11 1 1 1 1 1010  000001 000000 01111111 10");
  Mpeg2Decoder second;
  second.feed(joined({kSequence, b_picture, residual, b_picture, residual, {0, 0, 1, 0xB7}}));
  second.flush();
  planes.clear();
  while (const auto frame = second.next_frame().value()) planes.push_back(frame->planes);
  ASSERT_EQ(planes.size(), 2u);
  for (const auto& picture : planes) {
    // In the second picture this would be 64 if its residual had landed on the first.
    EXPECT_EQ(picture[0][0], 32);
    EXPECT_EQ(picture[0][8], 0);
    EXPECT_THAT(picture[1], Each(128));
  }
}

TEST(MpegDemuxer, EmitsEachPacketOnceAndNothingFromFiller) {
  PsDemuxer demuxer;
  // The filler packet 0xBE wraps a well-formed video packet, which must be skipped with it.
  demuxer.feed(
      joined({kPack, pes_packet(0xBE, pes_packet(0xE0, {1, 2, 3})), pes_packet(0xC0, {7})}));
  EXPECT_THAT(packets_of(demuxer), ElementsAre("a 1 0"));
  demuxer.feed(pes_packet(0xBD, {7, 8}, 0x1FFFFFFFF));
  EXPECT_THAT(packets_of(demuxer), ElementsAre("p 2 8589934591"));
}

TEST(MpegDemuxer, FollowsTheFirstTransportPidOfEachKind) {
  const auto packet = [](u8 pid, bool starts, const Bytes& payload) {
    Bytes bytes = joined({{0x47, static_cast<u8>(starts ? 0x40 : 0), pid, 0x10}, payload});
    bytes.resize(188);
    return bytes;
  };
  PsDemuxer demuxer;
  // PID 7 is a second audio stream and has to be ignored. The three stray bytes make the demuxer
  // look for the next sync byte.
  demuxer.feed(joined({packet(5, true, pes_packet(0xE0, {}, 9)),
                       packet(6, true, pes_packet(0xC0, {})),
                       packet(7, true, pes_packet(0xC1, {})),
                       {1, 2, 3},
                       packet(5, false, {})}));
  // A transport packet has 184 payload bytes. The PES header takes 11 with a stamp and 7 without,
  // leaving 173 and 177; the zero filling counts as data.
  EXPECT_THAT(packets_of(demuxer), ElementsAre("v 173 9", "a 177 0", "v 184 0"));
}

TEST(MpegAudio, MeasuresFramesOfEachLayer) {
  const std::pair<Bytes, size_t> cases[] = {{{0xFF, 0xFB, 0x90, 0}, 417},
                                            {{0xFF, 0xFB, 0x92, 0}, 418},
                                            {{0xFF, 0xFD, 0xA4, 0}, 576},
                                            {{0xFF, 0xFF, 0x12, 0}, 36},
                                            {{0xFF, 0xF3, 0x80, 0}, 208}};
  for (const auto& [header, length] : cases)
    EXPECT_EQ(parse_mpeg_audio_header(header).value().frame_length, length);
  EXPECT_EQ(error_of(parse_mpeg_audio_header(Bytes{0xFF, 0xFB, 0, 0})),
            "unsupported MPEG audio header");
}

}  // namespace
}  // namespace tova::test
