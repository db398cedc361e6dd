// The syntax of VC-1 that the real movies do not use, from bits worked out by hand.
#include "codec/wmv/code_lists.h"
#include "codec/wmv/vc1/macroblock_layer.h"
#include "codec/wmv/vc1/motion_vectors.h"
#include "codec/wmv/vc1/quantizer.h"
#include "codec/wmv/vc1/units.h"
#include "support/bit_writer.h"
#include "support/bytes.h"
#include "support/results.h"

namespace tova::wmv::vc1 {
namespace {

using test::bits;
using test::error_of;
using test::from_hex;
using testing::HasSubstr;

// The size is set here for all callers and gives 3 x 3 macroblocks, the number of flags that a
// bitplane in the digits has to cover.
WmvResult<PictureHeader> header_of(SequenceHeader sequence, std::string_view digits) {
  sequence.coded_width = sequence.coded_height = 48;
  const Bytes data = bits(digits);
  SyntaxReader in(data);
  return parse_picture_header(in, sequence);
}

TEST(Vc1Bitplane, ReadsEveryMode) {
  // The first digit inverts the plane, the next group is the mode and the rest are flags. In the
  // first case 1 is the odd flag, then 100 gives 1 0, 101 gives 0 1, 0 gives 0 0 and 11 gives 1 1.
  // In the last two a 0 clears a whole row or column, and a 1 announces its flags.
  const std::tuple<GridSize, const char*, const char*> cases[] = {
      {{3, 3}, "0 10  1 100 101 0 11", "110 010 011"},          // pairs, the odd one first
      {{3, 2}, "1 001  0 100 0", "110 111"},                    // their differences
      {{5, 2}, "0 11  00000011  0 1 01", "00100 01100"},        // a wide tile and columns
      {{3, 3}, "1 11  0111  1 010", "101 111 110"},             // and a row, inverted
      {{5, 3}, "0 11  0100 0111  1 110", "10000 11000 00001"},  // tall tiles
      {{3, 2}, "0 0001  0011", "011 000"},                      // a tile of differences
      {{2, 2}, "0 010  0 1 10", "00 10"},
      {{2, 2}, "0 011  0 1 10", "01 00"},
  };
  for (const auto& [size, coded, expected] : cases) {
    const Bytes data = bits(coded);
    BitReader reader(data);
    const Bytes flags = read_bitplane(reader, size).value().flags;
    BitWriter packed;
    for (const u8 flag : flags) packed.put(flag, 1);
    EXPECT_EQ(packed.bytes(), bits(expected)) << coded;
    // The reader must stop right behind the last digit, or the header fields after a plane would
    // be read from the wrong place.
    EXPECT_EQ(reader.position(), BitWriter().put(coded).size()) << coded;
  }
}

TEST(Vc1SequenceHeader, FindsTheEntryPointsFieldsBehindEveryOption) {
  // 1920 x 1080 shown as 1440 x 1080, its own aspect ratio, 30000/1001, colours and two buckets.
  BitWriter sequence;
  sequence.put("11 011 01 000 00000 0").put(959, 12).put(539, 12).put("0000 1 0");
  sequence.put("1").put(1439, 14).put(1079, 14).put("1 1111").put(0x0403, 16);
  sequence.put("1 0").put(3, 8).put(2, 4).put("1").put(0x010101, 24);
  sequence.put("1").put(2, 5).put(0xFF, 8).put(~u64{0}, 64);
  BitWriter entry;
  // The 16 ones are 8 bits for each of the two buckets that the sequence header announced, so the
  // entry point can only be read with that count at hand. Sizes are sent halved and less one: 639
  // gives 1280 and 359 gives 720.
  entry.put("0 1 0 0 1 0 1 01 1 0 11").put(0xFFFF, 16).put("1").put(639, 12).put(359, 12);
  const SequenceHeader header =
      parse_entry_point(parse_advanced_sequence_header(sequence.bytes()).value(),
                        entry.put("1 0 1 101").bytes())
          .value();
  // The entry point replaces the coded size but leaves the display size alone. range_mapuv is the
  // last field sent, so its 5 also shows that the optional fields before it took the right number
  // of bits.
  EXPECT_EQ(std::tuple(header.display_width, header.frame_rate_num, header.frame_rate_den,
                       header.coded_width, header.coded_height, header.range_mapuv),
            std::tuple(1440U, 30000U, 1001U, 1280U, 720U, 5));
  // A 03 behind two zeros goes only if a byte of 03 or less follows. The one before 04 stays, and
  // so does the one at the very end.
  EXPECT_EQ(unescape_ebdu(from_hex("000003 000003 01 000003 04 000003")),
            from_hex("0000 0000 01 000003 04 000003"));
}

// Each case must be valid up to the field its message names. The SKIPMB case fills exactly two
// bytes, so its first row asks for three flags where a single bit is left.
TEST(Vc1PictureHeader, RefusesWhatItCannotDecode) {
  const std::tuple<SequenceHeader, const char*, const char*> cases[] = {
      {{.multires = true}, "00 0 0000000 00101 0 01 000", "Unsupported feature: VC-1 reduced"},
      {{.res_x8 = true}, "00 0 0000000 00101 0 1 000", "Unsupported feature: VC-1 X8"},
      {{}, "00 1 00000", "VC-1 PQINDEX is zero"},
      {{.maxbframes = 1}, "00 00 111 1110", "invalid VC-1 BFRACTION"},
      {{}, "00 1 00101 0 1 0 010 1 1", "invalid VC-1 SKIPMB bitplane"},
      {{.profile = Profile::Advanced, .panscan_flag = true}, "1111", "pan-scan"},
  };
  for (const auto& [sequence, digits, message] : cases) {
    EXPECT_THAT(error_of(header_of(sequence, digits)), HasSubstr(message));
  }
}

// A quantiser picked by the DQUANT fields comes back negative, even where it equals PQUANT. In the
// last case 000 gives -5, 110 adds 6 for -11, 111 sends the value itself, here 9, and a value of
// zero sent that way yields a plain 1.
TEST(Vc1Quantizer, GivesTheOtherQuantiserToTheChosenMacroblocks) {
  // DQUANT, VOPDQUANT, what 3 x 3 macroblocks send, and what they get in a picture of PQUANT 5.
  const std::tuple<int, const char*, const char*, std::vector<int>> cases[] = {
      {2, "001", "", {-7, -7, -7, -7, 5, -7, -7, -7, -7}},
      {1, "1 01 11 111 11111", "", {-31, 5, 5, -31, 5, 5, -31, -31, -31}},
      {1, "1 10 01 000", "", {-6, -6, -6, 5, 5, 5, 5, 5, 5}},
      {1, "1 11 1 000", "100000001", {-6, 5, 5, 5, 5, 5, 5, 5, -6}},
      {1, "1 11 0", "000 110 111 01001 111 00000", {-5, -11, -9, 1}},
  };
  for (const auto& [dquant, vopdquant, sent, expected] : cases) {
    const PictureHeader header =
        header_of({.dquant = dquant}, fmt::format("00 1 00101 0 1 00000 00 00 {} 0 0", vopdquant))
            .value();
    const Bytes data = bits(sent);
    SyntaxReader in(data);
    std::vector<int> mquants;
    // One reader serves all macroblocks in turn, and the position tells which picture edges each
    // touches. The last case lists only four of the nine.
    for (int i = 0; i < std::ssize(expected); ++i) {
      mquants.push_back(read_mquant(in, header, {i % 3, i / 3}, {3, 3}));
    }
    EXPECT_EQ(mquants, expected) << vopdquant;
  }
}

// The state of 2 x 2 macroblocks and the 32 x 32 picture must agree in size. Tests change header
// first and build a context afterwards.
struct Vc1Vectors : testing::Test {
  PictureContext context(SyntaxReader& in) { return {sequence, header, in, state, picture, 0}; }

  SequenceHeader sequence{.profile = Profile::Main, .res_rtm_flag = true};
  PictureHeader header;
  PictureState state{{2, 2}};
  Picture picture{32, 32};
};

TEST_F(Vc1Vectors, DirectModeScalesTheAnchorsVectorAndKeepsItNearThePicture) {
  // The reader holds no bits, so the vectors have to come from the colocated one alone.
  SyntaxReader in({});
  const auto direct = [&](MotionVector colocated) {
    return MvDecoder(context(in)).compute_b_mvs({0, 0}, BType::Direct, {}, colocated);
  };
  // Half of 3 is 1.5 forwards and -1.5 backwards, and both round up, to 2 and -1.
  EXPECT_EQ(direct({3, 0}), (BMvs{{2, 0}, {-1, 0}}));
  // Half of -200 is -100, or 25 samples beyond the corner, and is held at 15 samples, -60. The 100
  // backwards still lies within reach.
  EXPECT_EQ(direct({-200, -200}), (BMvs{{-60, -60}, {100, 100}}));
  header.mvmode = MvMode::HalfPelBilinear;
  // In a half-sample mode both vectors must be even, so -1.5 becomes -2 here.
  EXPECT_EQ(direct({3, 0}), (BMvs{{2, 0}, {-2, 0}}));
}

TEST_F(Vc1Vectors, FourVectorsLeaveTheirMiddleOneForDirectMode) {
  // The first macroblock has four vectors and the other three are skipped, so the bits below need
  // to cover only one.
  header = {.picture_type = PictureType::P,
            .mvmode = MvMode::MixedMv,
            .mvtypemb_plane = {{1, 0, 0, 0}},
            .skipmb_plane = {{0, 1, 1, 1}}};
  // Blocks 1 and 2 send 8 to the right, block 3 predicts the same, and block 0 stays.
  const Code cbpcy = kInterCbpcyLists[0][0b011000], group3 = kMvdataLists[0][2];
  BitWriter macroblock;
  macroblock.put(cbpcy.bits, cbpcy.length);
  for (int i = 0; i < 2; ++i) macroblock.put(group3.bits, group3.length).put("0010");
  SyntaxReader in(macroblock.bytes());
  ASSERT_OK(decode_p_picture(context(in), Picture(32, 32)));
  EXPECT_EQ((state.blocks[{kLuma, 0, 0}].mv), (MotionVector{0, 0}));
  // Of 0, 8, 8 and 8 the middle two average to 8, where a plain mean would give 6.
  EXPECT_EQ(state.mb_mv[0], (MotionVector{8, 0}));
}

}  // namespace
}  // namespace tova::wmv::vc1
