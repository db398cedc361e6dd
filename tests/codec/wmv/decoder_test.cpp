// Small streams worked out by hand, through the decoders' own interface.
#include "codec/wmv/wmv2/inter_codes.h"
#include "support/bit_writer.h"
#include "support/bytes.h"
#include "support/results.h"

namespace tova::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// "Y Cb Cr @time" of a flat frame, or what came instead.
std::string describe(const WmvResult<std::optional<VideoFrame>>& outcome) {
  // A failure gives its text, and a call that succeeds without a picture to show gives "none". A
  // plane that is not flat prints its lowest and highest sample. The time is the shown picture's,
  // which can differ from the call's.
  if (!outcome) return outcome.error().text();
  if (!*outcome) return "none";
  std::string text;
  for (const wmv::Plane& plane : (*outcome)->frame.picture->planes) {
    const auto [low, high] = std::ranges::minmax(plane.samples());
    text += low == high ? fmt::format("{} ", low) : fmt::format("{}..{} ", low, high);
  }
  return text + fmt::format("@{}", (*outcome)->pts_ms);
}

std::string feed(OpenedVideoDecoder& decoder, const Bytes& data, u32 pts_ms = 0) {
  return describe(decoder.value()->decode_video(data, false, pts_ms));
}

// Four samples of the top row.
std::vector<int> luma_from(int x, const YuvFrame& frame) {
  return {frame.y().at(x, 0), frame.y().at(x + 4, 0)};
}

YuvFrame frame_of(OpenedVideoDecoder& decoder, const Bytes& data) {
  const auto frame = decoder.value()->decode_video(data, false, 0).value();
  // A decoder that holds its first picture back returns nothing from the call above, and the flush
  // brings that picture out.
  return (frame ? frame : decoder.value()->flush()).value().frame;
}

// Adds 10 to the luma of the picture before, as from 26 to 36. With no picture before, it gives 16
// 128 128.
const Bytes kBrighten = from_hex("25 0E 02 80 04");
// In VC-1 the start code 0000010F opens a sequence header and 0000010E an entry point; 0000010D
// and 0000010B below open a frame and a slice.
const Bytes kWvc1Extradata = from_hex("0000010F C3FE00700708 80 0000010E 400080");
constexpr std::string_view kNoDifferentials = "1 0 1111 00 00";  // one intra macroblock

TEST(Wmv3, PredictsFromTheLastGoodPicture) {
  auto decoder = open_wmv3(16, 16, from_hex("4F F1 00 01"));
  for (const char* frame : {"16 128 128 @0", "26 128 128 @0", "36 128 128 @0"}) {
    EXPECT_EQ(feed(decoder, kBrighten), frame);
  }
  EXPECT_EQ(feed(decoder, {}), "none");
  const std::string intra = "00 0 0000000 00101 0 0 0 0";
  EXPECT_EQ(feed(decoder, bits(intra + std::string(kNoDifferentials))), "144 144 144 @0");
  // The data ends after the picture header, so decoding fails. The next picture still repeats 144
  // and the brightening makes it 154, which shows that the failed picture did not replace the
  // reference.
  EXPECT_EQ(feed(decoder, bits(intra)), "Invalid data: invalid WMV3 I CBPCY");
  EXPECT_EQ(feed(decoder, {0}), "144 144 144 @0");
  EXPECT_EQ(feed(decoder, kBrighten), "154 144 144 @0");
}

TEST(Wmv3, ShowsBPicturesBetweenTheirAnchors) {
  auto decoder = open_wmv3(16, 16, from_hex("4F F1 00 11"));
  const auto intra = [](std::string_view macroblock) {
    return BitWriter().put("00 01 0000000 00101 0 0 0 0").put(macroblock).bytes();
  };
  const auto skipped_b = [](std::string_view macroblock) {
    return BitWriter().put("00 00 000 00101 0 1 00000 00000 00 00 0 0").put(macroblock).bytes();
  };
  EXPECT_EQ(feed(decoder, intra(kNoDifferentials), 0), "none");
  EXPECT_EQ(feed(decoder, intra("1 0 0000000 0 111 00 00"), 10), "144 144 144 @0");
  // B pictures come out in the call that brings them, while the later anchor, 153, waits for the
  // flush. Times go out in order of arrival: B pictures sent with 20, 30 and 40 show at 10, 20 and
  // 30, and the anchor takes 40. The first B picture averages both anchors, (144 + 153 + 1) / 2 =
  // 149; the others copy the earlier or the later one.
  EXPECT_EQ(feed(decoder, skipped_b("1 1"), 20), "149 144 144 @10");
  EXPECT_EQ(feed(decoder, skipped_b("0 1 10"), 30), "144 144 144 @20");
  EXPECT_EQ(feed(decoder, skipped_b("0 1 0"), 40), "153 144 144 @30");
  EXPECT_EQ(describe(decoder.value()->flush()), "153 144 144 @40");
  EXPECT_EQ(describe(decoder.value()->flush()), "none");
}

TEST(Wmv3, ExpandsReducedPicturesOnlyToShowThem) {
  auto decoder = open_wmv3(16, 16, from_hex("4F F1 00 81"));
  EXPECT_EQ(
      feed(decoder, BitWriter().put("00 1 0 0000000 00101 0000").put(kNoDifferentials).bytes()),
      "160 160 160 @0");
  // A reduced sample lies half as far from 128, so 144 is shown as 128 + 2 * 16 = 160. These
  // pictures repeat the reference while switching to full range and back, so it must be converted
  // at each switch: a reduced 144 taken as full would show 144, and a full 160 taken as reduced
  // would show 192.
  for (const char* reduced : {"1", "0", "1"}) {
    EXPECT_EQ(feed(decoder, bits(fmt::format("00 {} 1 00101 0 1 00000 0000 00 1", reduced))),
              "160 160 160 @0");
  }
}

TEST(Wvc1, TakesRepeatedHeadersAndSurvivesRefusedOnes) {
  auto decoder = open_wvc1(16, 16, kWvc1Extradata);
  const auto with_skipped_frame = [](Bytes units) {
    for (const u8 byte : from_hex("0000010D F0")) units.push_back(byte);
    return units;
  };
  EXPECT_EQ(feed(decoder, with_skipped_frame(kWvc1Extradata), 5), "none");
  const std::pair<const char*, const char*> refused[] = {
      {"0000010B 80", "slice start codes"},
      {"0000010F C3FE00F00708 80", "sequence changes"},
      {"0000010E 4004 03C03C", "coded-size change 16x16 -> 32x32"},
      {"0000010E 40", "truncated VC-1 DQUANT"},
  };
  // Each refused unit stands before a skipped frame in the same data, and its error ends the call.
  // The frame held since time 5 and the headers in force must outlast all four, as the @5 below
  // proves.
  for (const auto& [unit, error] : refused) {
    EXPECT_THAT(feed(decoder, with_skipped_frame(from_hex(unit))), HasSubstr(error));
  }
  // An I picture with raw ACPRED, whose DC is predicted from zero.
  EXPECT_EQ(feed(decoder, bits("110 0 00101 0 00000 0 0 0 1 0 0000000 0 111 00 00"), 6),
            "16 128 128 @5");
  EXPECT_EQ(describe(decoder.value()->flush()), "137 128 128 @6");
}

TEST(Wvc1, SmoothsTheEdgesThatCondoverChooses) {
  // Samples 14 to 17 straddle the edge at 16 between the two macroblocks. Where each macroblock
  // has its own flag, the edge is smoothed only if both are set; one flag alone leaves the step.
  const std::vector<int> step = {128, 128, 137, 137}, smoothed = {129, 130, 135, 136};
  // CONDOVER, and the raw OVERFLAGS of two macroblocks, of which the second is 9 brighter.
  const std::tuple<const char*, const char*, const char*, std::vector<int>> cases[] = {
      {"0", "", "", step},          {"10", "", "", smoothed},     {"11 00000", "1", "1", smoothed},
      {"11 00000", "1", "0", step}, {"11 00000", "0", "1", step},
  };
  for (const auto& [condover, left, right, expected] : cases) {
    auto decoder = open_wvc1(0, 0, from_hex("0000010F C3FE00F00708 80 0000010E 402080"));
    const std::string picture =
        fmt::format("110 0 00101 0 00000 {} 0 0 0  1 0 {} 1111 00 00  1 0 {} 0000000 0 111 00 00",
                    condover, left, right);
    EXPECT_EQ(luma_from(14, frame_of(decoder, bits(picture))), expected) << picture;
  }
}

TEST(VideoDecoder, RefusesWhatItCannotOpen) {
  EXPECT_THAT(error_of(open_wmv3(16, 16, from_hex("8F F1 00 01"))), HasSubstr("Complex profile"));
  EXPECT_THAT(error_of(open_wmv3(16, 16, from_hex("4F F0 00 01"))),
              HasSubstr("RES_FASTTX_PAYLOAD"));
  EXPECT_THAT(error_of(open_wmv3(8193, 16, from_hex("4F F1 00 01"))), HasSubstr("picture size"));
  EXPECT_THAT(error_of(open_wmv2(16, 0, {})), HasSubstr("picture size"));
  // The extradata codes a width of 16, so a display width of 18 would reach beyond the coded
  // samples.
  EXPECT_THAT(error_of(open_wvc1(18, 16, kWvc1Extradata)), HasSubstr("exceeds coded width 16"));
}

const Bytes kWmv2Intra = bits("0 0000000 00101 0 0 0  1 0 0000000 0 111 00 00");

TEST(Wmv2, DecodesIPicturesAndNamesTheTablesThatPPicturesLack) {
  auto decoder = open_wmv2(16, 16, {});
  // This P picture skips its only macroblock and so does without the macroblock-type codes that
  // the P picture below needs.
  EXPECT_EQ(feed(decoder, from_hex("86 80")), "16 128 128 @0");
  EXPECT_EQ(feed(decoder, kWmv2Intra), "136 128 128 @0");
  EXPECT_THAT(feed(decoder, bits("1 00101 00 0 0 0 0 1111")),
              HasSubstr("Unsupported feature: WMV2 P pictures need the macroblock-type"));
}

TEST(Wmv2, KeepsToTheOffsetAtWhichItFirstFoundAPicture) {
  auto decoder = open_wmv2(16, 16, {});
  // This picture starts at byte 0 but is not shown, and it must not settle the offset, because the
  // next two start at byte 1.
  EXPECT_EQ(describe(decoder.value()->decode_video(from_hex("86 80"), true, 0)), "none");
  // Quantiser 0 rules out the first byte.
  EXPECT_EQ(feed(decoder, bits("1 00000 00  0 0000000 00101 0 0 0  1 0 0000000 0 111 00 00")),
            "136 128 128 @0");
  // The first byte could now begin a P picture.
  EXPECT_EQ(feed(decoder, bits("1 00101 00  0 0000000 00101 0 0 0  1 0 0000000 1 111 00 00")),
            "120 128 128 @0");
}

// The test's own codes: seven plain bits for a type, and an escape or no motion.
wmv::wmv2::InterCodes stand_in_codes() {
  std::vector<wmv::Code> types;
  // The top bit of a type marks an inter macroblock, and the lower six say which blocks are coded,
  // four of luma, then Cb and Cr. So 1000010 codes Cb alone and 1000000 nothing.
  for (u32 i = 0; i < 128; ++i) types.push_back({i, 7});
  // Both codes are one bit long. A 0 is the escape, followed by x and y in 6 bits each with 32
  // added; a 1 is the packed pair 32, 32, which means no motion.
  const wmv::wmv2::MvCode mvs[] = {{1, 0}, {1, 0x2020}};
  return wmv::wmv2::InterCodes::build({types, types, types}, {mvs, mvs}).value();
}

TEST(Wmv2, RoundsHalfSamplesUpAndDownByTurns) {
  const auto codes = stand_in_codes();
  auto decoder = wmv::wmv2::open_with_codes(16, 16, {}, &codes);
  const Bytes half_right = bits("1 00101 00 0 0 0 0  1000000 0 100001 100000");
  EXPECT_THAT(luma_from(5, frame_of(decoder, bits("0 0000000 00101 000  1 0 1 01 0 1 1 00 00"))),
              ElementsAre(128, 128, 128, 129));
  // The vector 100001 is 33 - 32 = 1 half sample right, so each sample becomes the mean of itself
  // and its right neighbour. At the edge that is 128.5: the first picture rounds it up to 129 and
  // the edge moves left, the second rounds down and leaves it, the third rounds up again. Without
  // the turns it would move in all three or in none.
  EXPECT_THAT(luma_from(5, frame_of(decoder, half_right)), ElementsAre(128, 128, 129, 129));
  EXPECT_THAT(luma_from(5, frame_of(decoder, half_right)), ElementsAre(128, 128, 129, 129));
  EXPECT_THAT(luma_from(5, frame_of(decoder, half_right)), ElementsAre(128, 129, 129, 129));
}

TEST(Wmv2, DecodesPPicturesWithTheCodesItIsGiven) {
  const auto codes = stand_in_codes();
  // Mspel, and adaptive transforms.
  auto decoder = wmv::wmv2::open_with_codes(16, 16, from_hex("00 00 A0 00"), &codes);
  EXPECT_EQ(feed(decoder, kWmv2Intra), "136 128 128 @0");
  const std::string header = "1 00101 00 0 1 0 11 0 0";
  // Cb gets a DC of 15 in the whole block, then Cr in its left half.
  EXPECT_EQ(feed(decoder, bits(header + "1000010 0 0  1  0111 0")), "136 130 128 @0");
  EXPECT_EQ(feed(decoder, bits(header + "1000001 0 11  1  11 0111 0")), "136 130 128..131 @0");
  // An escaped, odd vector far to the left sees only the first column.
  EXPECT_EQ(feed(decoder, bits(header + "1000000  0 000001 100000 1")), "136 130 131 @0");
}

}  // namespace
}  // namespace tova::test
