// Slices written out bit by bit, for the syntax that no real file at hand uses.
#include "codec/mpeg/slice.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <random>

#include "base/bit_writer.h"
#include "codec/mpeg/block_reader.h"

namespace tova::mpeg {
namespace {

using enum ChromaFormat;

// Field numbers as lines_of takes them; kBothFields selects the whole frame.
constexpr int kTop = 0;
constexpr int kBottom = 1;

// Three macroblocks across and six down. A seed of 0 gives black.
Mpeg2Frame noise(ChromaFormat chroma, unsigned seed) {
  Mpeg2Frame frame{{.mb_width = 3, .mb_height = 6, .chroma = chroma}};
  std::mt19937 random(seed);
  for (size_t plane = 0; plane < 3; ++plane) {
    frame.planes[plane].resize(frame.plane_width(plane) * frame.plane_height(plane));
    for (u8& sample : frame.planes[plane]) sample = seed ? static_cast<u8>(random()) : 0;
  }
  return frame;
}

// An interlaced sequence whose matrices are 16 throughout.
Headers headers_of(const Picture& picture, bool mpeg2 = true) {
  // A weight of 16 leaves a coefficient to depend on its level and the quantiser scale alone,
  // which keeps the numbers below easy to work out.
  Headers headers{{.mpeg2 = mpeg2, .progressive = false}, picture};
  for (size_t i = 0; i < 2; ++i) {
    headers.sequence.intra_matrix[i].fill(16);
    headers.sequence.non_intra_matrix[i].fill(16);
  }
  return headers;
}

// Decodes macroblocks of row 1 with a quantiser scale of 16, and gives the error, if any.
std::string decode(const Headers& headers, Mpeg2Frame& target, const Mpeg2Frame& reference,
                   const std::string& macroblocks) {
  // Both directions, and both fields within each, refer to the same picture, so a wrong choice of
  // field shows up but a swapped direction shows only by its vector.
  const Reference both{&reference, &reference};
  // The five bits 01000 are quantiser code 8, which means 16 on the linear scale, and the 0 after
  // them says that no extra slice information follows. Spaces in the bit strings are for reading
  // only.
  const auto decoded = decode_slice(headers, target, {both, both}, 1,
                                    BitWriter().put("01000 0" + macroblocks).bytes(), {});
  return decoded ? "" : std::string(decoded.error().message);
}

// Intra blocks that are all flat. Those of luma and Cb are each 8 brighter than the one before,
// from 136 on, and those of Cr 8 darker, from 120 on.
std::string flat_blocks(ChromaFormat chroma) {
  // In luma, 110 announces a difference of four bits, 1000 is +8 and 10 ends the block. Prediction
  // starts at 128, hence 136, 144, 152 and 160. In chroma the size code is 1110, and 0111 is -8.
  std::string bits;
  for (int i = 0; i < 4; ++i) bits += "110 1000 10";
  // One, two or four pairs of Cb and Cr, so a macroblock has 6, 8 or 12 blocks.
  for (int i = 0; i < 1 << static_cast<int>(chroma); ++i) bits += "1110 1000 10  1110 0111 10";
  return bits;
}

// The vector is in half samples of luma, and counts lines of the named field, or of the frame for
// kBothFields.
struct Source {
  int field;
  Vector vector;
};

// Some lines of a macroblock, and the predictions of which they are the mean.
struct Stripe {
  int field;
  int top;
  int height;
  std::vector<Source> sources;
};

int plain_prediction(const Mpeg2Frame& reference, size_t plane, Source source, int x, int y) {
  const auto lines = lines_of(reference, plane, source.field);
  // Division rounds towards zero, as chroma vectors require: with half the width, -3 becomes -1.
  const int half_x = 2 * x + source.vector.x / (1 << reference.shift_x(plane));
  const int half_y = 2 * y + source.vector.y / (1 << reference.shift_y(plane));
  int sum = 2;
  for (const int i : {0, 1}) {
    // An even position gives the same sample for both steps, an odd one its two neighbours: 33
    // gives 16 and 17. Nothing is clamped here, so the vectors in the cases must stay inside the
    // picture.
    for (const int j : {0, 1}) sum += *lines.at((half_x + i) / 2, (half_y + j) / 2);
  }
  return sum / 4;
}

testing::AssertionResult is_predicted(const Mpeg2Frame& target, const Mpeg2Frame& reference,
                                      const Stripe& stripe) {
  for (size_t plane = 0; plane < 3; ++plane) {
    const int width = 16 >> target.shift_x(plane);
    const int shift = target.shift_y(plane);
    for (int y = stripe.top >> shift; y < (stripe.top + stripe.height) >> shift; ++y) {
      // Covers the second macroblock of the row, which all the cases are built to reach.
      for (int x = width; x < 2 * width; ++x) {
        const int first = plain_prediction(reference, plane, stripe.sources.front(), x, y);
        const int last = plain_prediction(reference, plane, stripe.sources.back(), x, y);
        // With a single source, front and back are the same, and (2 * a + 1) / 2 gives a back. A
        // stripe may therefore have one or two sources, but not more.
        if (*lines_of(target, plane, stripe.field).at(x, y) != (first + last + 1) / 2) {
          return testing::AssertionFailure() << "plane " << plane << " at " << x << "," << y;
        }
      }
    }
  }
  return testing::AssertionSuccess();
}

// Each case ends up with the second macroblock of its row; some lead up to it with the first.
TEST(MpegSlice, EveryFormOfMotionPredictsFromItsOwnPlace) {
  constexpr int kBoth = kBothFields;
  // Without frame_pred_frame_dct the macroblocks carry their own motion type, and intra ones their
  // DCT type, so these bits have to appear in the strings.
  const Picture frame{.type = PictureType::P, .frame_pred_frame_dct = false};
  Picture top_first = frame;
  top_first.top_field_first = true;
  Picture concealing = frame;
  concealing.concealment_motion_vectors = true;
  const Picture top{.type = PictureType::P, .structure = Structure::TopField};
  const Picture bottom{.type = PictureType::P, .structure = Structure::BottomField};
  // Forward vectors count whole samples here: the 2 and -1 in the bits become 4 and -2 half
  // samples, while the backward vector stays (3, 1).
  const Picture whole_samples{.type = PictureType::B, .full_pel = {true, false}};

  // Each vector is led by the bit that selects its field. Motion codes end in their sign: 010 is 1
  // and 011 is -1, 0010 is 2 and 0011 is -2, and a lone 1 is 0.
  const std::string two_vectors = "1 00010 0011  0 011 010";  // bottom (3, -2), top (-1, 1)
  // The vector to the field of the other parity is scaled by the distance in time, halved and
  // corrected. Top field first, the top field takes 5 / 2, rounded to 3, less 1 = 2 across, and -3
  // / 2, rounded to -2, less 1 for the parity and plus 1 = -2 down. The bottom field is three
  // times as far away: 15 / 2, rounded to 8, less 1 = 7.
  const std::string dual_prime = "11 00001010 11 00011 10";   // (5, -3), and (-1, 1) more

  // An address code of 1 moves on by one macroblock and 011 by two, so a case that opens with 011
  // goes straight to the second. Where 011 comes later, it is the second macroblock that is
  // skipped: in a P field it copies the field of its own parity with a zero vector, in a B picture
  // it repeats both vectors before it. Field vectors are kept doubled in height for the next frame
  // vector, which is why -2 comes back as -4.
  const struct {
    const char* name;
    Picture picture;
    std::string bits;
    std::vector<Stripe> stripes;
  } cases[] = {
      {"frame", frame, "011 001 10 00011 00001010", {{kBoth, 16, 16, {{kBoth, {-3, 5}}}}}},
      {"fields",
       frame,
       "011 001 01" + two_vectors,
       {{kTop, 8, 8, {{kBottom, {3, -2}}}}, {kBottom, 8, 8, {{kTop, {-1, 1}}}}}},
      {"a frame vector after field vectors",
       frame,
       "1 001 01" + two_vectors + "1 001 10 1 1",
       {{kBoth, 16, 16, {{kBoth, {3, -4}}}}}},
      {"dual prime, top field first",
       top_first,
       "011 001" + dual_prime,
       {{kTop, 8, 8, {{kTop, {5, -3}}, {kBottom, {2, -2}}}},
        {kBottom, 8, 8, {{kBottom, {5, -3}}, {kTop, {7, -3}}}}}},
      {"dual prime, bottom field first",
       frame,
       "011 001" + dual_prime,
       {{kTop, 8, 8, {{kTop, {5, -3}}, {kBottom, {7, -5}}}},
        {kBottom, 8, 8, {{kBottom, {5, -3}}, {kTop, {2, 0}}}}}},
      {"field vectors after dual prime",
       frame,
       "1 001" + dual_prime + "1 001 01 0 1 1 0 1 1",
       {{kTop, 8, 8, {{kTop, {5, -3}}}}, {kBottom, 8, 8, {{kTop, {5, -3}}}}}},
      {"field", top, "011 001 01 1 0010 00010", {{kTop, 16, 16, {{kBottom, {2, 3}}}}}},
      {"16 x 8",
       bottom,
       "011 001 10" + two_vectors,
       {{kBottom, 16, 8, {{kBottom, {3, -2}}}}, {kBottom, 24, 8, {{kTop, {-1, 1}}}}}},
      {"dual prime in a top field",
       top,
       "011 001" + dual_prime,
       {{kTop, 16, 16, {{kTop, {5, -3}}, {kBottom, {2, -2}}}}}},
      {"dual prime in a bottom field",
       bottom,
       "011 001" + dual_prime,
       {{kBottom, 16, 16, {{kBottom, {5, -3}}, {kTop, {2, 0}}}}}},
      {"skipped in a P field",
       bottom,
       "1 001 01 0 0010 00010  011 001 01 0 1 1",
       {{kBottom, 16, 16, {{kBottom, {0, 0}}}}}},
      {"skipped in a B picture",
       whole_samples,
       "1 10 0010 011 00010 010  011 10 1 1 1 1",
       {{kBoth, 16, 16, {{kBoth, {4, -2}}, {kBoth, {3, 1}}}}}},
      {"after a concealment vector",
       concealing,
       "1 00011 0 00010 0011 1 {} 1 001 10 010 1",
       {{kBoth, 16, 16, {{kBoth, {4, -2}}}}}},
      {"wrapping round",
       frame,
       "1 001 10 00000011010 1  1 001 10 010 1",  // 15, and 1 more
       {{kBoth, 16, 16, {{kBoth, {-16, 0}}}}}},
  };
  for (const ChromaFormat chroma : {Yuv420, Yuv422, Yuv444}) {
    const Mpeg2Frame reference = noise(chroma, 1);
    for (const auto& [name, picture, bits, stripes] : cases) {
      SCOPED_TRACE(fmt::format("{}, chroma format {}", name, static_cast<int>(chroma)));
      Mpeg2Frame target = noise(chroma, 0);
      // Fills the braces of the concealment case with intra blocks, whose number depends on the
      // chroma format. The other strings have no braces and pass through unchanged.
      const std::string slice = fmt::format(fmt::runtime(bits), flat_blocks(chroma));
      // The target starts out as zeros and the reference as noise, so a macroblock that was not
      // written cannot pass for a predicted one.
      ASSERT_EQ(decode(headers_of(picture), target, reference, slice), "");
      for (const Stripe& stripe : stripes) EXPECT_TRUE(is_predicted(target, reference, stripe));
    }
  }
}

// A plane of the first macroblock of row 1: the ends of its first two lines and of its last.
std::vector<int> corners(const Mpeg2Frame& frame, size_t plane) {
  const int height = 16 >> frame.shift_y(plane);
  std::vector<int> samples;
  for (const int y : {0, 1, height - 1}) {
    for (const int x : {0, 15 >> frame.shift_x(plane)}) {
      samples.push_back(*lines_of(frame, plane, kBothFields).at(x, height + y));
    }
  }
  return samples;
}

TEST(MpegSlice, BlocksLieWhereTheChromaFormatAndTheDctTypePutThem) {
  const struct {
    ChromaFormat chroma;
    std::string dct_type;
    std::vector<int> luma, cb, cr;
  } cases[] = {
      {Yuv420, "0", {136, 144, 136, 144, 152, 160}, std::vector(6, 136), std::vector(6, 120)},
      {Yuv420, "1", {136, 144, 152, 160, 152, 160}, std::vector(6, 136), std::vector(6, 120)},
      {Yuv422,
       "0",
       {136, 144, 136, 144, 152, 160},
       {136, 136, 136, 136, 144, 144},
       {120, 120, 120, 120, 112, 112}},
      {Yuv422,
       "1",
       {136, 144, 152, 160, 152, 160},
       {136, 136, 144, 144, 144, 144},
       {120, 120, 112, 112, 112, 112}},
      {Yuv444,
       "0",
       {136, 144, 136, 144, 152, 160},
       {136, 152, 136, 152, 144, 160},
       {120, 104, 120, 104, 112, 96}},
      {Yuv444,
       "1",
       {136, 144, 152, 160, 152, 160},
       {136, 152, 144, 160, 144, 160},
       {120, 104, 112, 96, 112, 96}},
  };
  // Luma blocks run across and then down, but the four blocks of a 4:4:4 chroma plane run down
  // first: 136 above 144 on the left, 152 above 160 on the right. The single 4:2:0 chroma block is
  // the same under either DCT type.
  for (const auto& [chroma, dct_type, luma, cb, cr] : cases) {
    SCOPED_TRACE(fmt::format("chroma format {}, DCT type {}", static_cast<int>(chroma), dct_type));
    Mpeg2Frame frame = noise(chroma, 0);
    ASSERT_EQ(decode(headers_of({.frame_pred_frame_dct = false}), frame, frame,
                     "1 1" + dct_type + flat_blocks(chroma)),
              "");
    EXPECT_EQ(corners(frame, 0), luma);
    EXPECT_EQ(corners(frame, 1), cb);
    EXPECT_EQ(corners(frame, 2), cr);
  }
}

TEST(MpegSlice, ThePatternsFurtherBitsNameTheFurtherChromaBlocks) {
  // The code 000000001 is a pattern of 0 for the six ordinary blocks, so nothing but the further
  // bits can add to the picture.
  const auto cr_after = [](ChromaFormat chroma, const std::string& further_bits) {
    Mpeg2Frame frame = noise(chroma, 0);
    // A first level of 1 at scale 16 becomes (2 * 1 + 1) * 16 * 16 / 32 = 24, and a constant term
    // of 24 adds 24 / 8 = 3 to each sample.
    EXPECT_EQ(decode(headers_of({.type = PictureType::P}), frame, noise(chroma, 0),
                     "1 01 000000001" + further_bits + "10 10"),  // a block that adds 3
              "");
    EXPECT_THAT(corners(frame, 1), testing::Each(0));
    return corners(frame, 2);
  };
  // The further blocks alternate between Cb and Cr. With two bits, 01 names the second Cr block,
  // which is the lower one.
  EXPECT_EQ(cr_after(Yuv422, "01"), (std::vector{0, 0, 0, 0, 3, 3}));
  // Of six bits, the fourth is again a Cr block, the third of its plane, at the top right.
  EXPECT_EQ(cr_after(Yuv444, "000100"), (std::vector{0, 3, 0, 3, 0, 0}));
}

TEST(MpegSlice, SaysWhatIsWrongWithIt) {
  const Picture p{.type = PictureType::P};
  const Picture interlaced{.type = PictureType::P, .frame_pred_frame_dct = false};
  const std::string flat = flat_blocks(Yuv420);
  // Each string is sound up to the point that the message names. 0011 steps by four and so starts
  // beyond the three columns. An empty pattern is an error in 4:2:0, though the test above uses it
  // in the other formats. In the "ac" case, an escape with a run of 63 after the coefficient at 0
  // lands on place 64, one past the block.
  const std::tuple<Picture, std::string, std::string> cases[] = {
      {p, "0000 0001 010", "first mb_incr"},
      {p, "0011", "initial mb_x overflow"},
      {p, "1 001 1 1 0000 0001 010", "mb_incr"},
      {p, "1 001 1 1 0000 0000 1", "slice mismatch"},
      {p, "1 000000 1", "P mb_type"},
      {p, "1 001 0000 0001 1", "mv"},
      {p, "1 01 000000001", "cbp"},
      {p, "1 01 1010 10 000001 111111 000000000001", "ac"},
      {interlaced, "1 001 00", "motion_type"},
      {{}, "1 1" + flat + "011", "skipped MB in I-picture"},
      {{.type = PictureType::B}, "1 00011" + flat + "011", "skip with prev intra"},
      {{.concealment_motion_vectors = true}, "1 1 1 1 0", "cmv marker"},
  };
  Mpeg2Frame frame = noise(Yuv420, 0);
  const Mpeg2Frame reference = frame;
  for (const auto& [picture, bits, error] : cases) {
    EXPECT_EQ(decode(headers_of(picture), frame, reference, bits), error);
  }
  Headers progressive = headers_of(interlaced);
  // The motion type 11, dual prime, is read without complaint in an interlaced sequence and must
  // be refused in a progressive one.
  progressive.sequence.progressive = true;
  EXPECT_EQ(decode(progressive, frame, reference, "1 001 11"), "MT_DMV in progressive");
}

// Every entry of the short codes against the prefix code and the sign bit after it.
TEST(MpegBlocks, ShortCodesAreThePrefixCodesWithTheirSigns) {
  const CodeTables& codes = code_tables();
  const std::pair<const ShortCodes&, const PrefixCode&> tables[] = {
      {codes.short_coefficients[0], codes.coefficients[0]},
      {codes.short_coefficients[1], codes.coefficients[1]},
      {codes.short_motion, codes.motion}};
  for (const auto& [shorts, prefix] : tables) {
    for (u32 bits = 0; bits < shorts.size(); ++bits) {
      // Puts the ten bits of the index at the front of two bytes, the rest being 0. Index
      // 1000000001 becomes 0x80, 0x40.
      const Bytes bytes = {static_cast<u8>(bits >> 2), static_cast<u8>(bits << 6)};
      BitReader stream(bytes);
      const i32 symbol = prefix.read_or(stream, kNoCode);
      const ShortCode& code = shorts[bits];
      const bool has_sign = symbol > 0;
      // Must be taken before the sign is read further down, which moves the stream; the sign is
      // added here instead.
      const auto length = stream.position() + has_sign;
      // A length of 0 marks an entry that the short table leaves to the long way: no code at all,
      // an escape, or a code that does not fit into the index together with its sign.
      if (code.length == 0) {
        EXPECT_TRUE(symbol == kNoCode || symbol == kEscape || length > kShortCodeBits) << bits;
        continue;
      }
      EXPECT_EQ(code.length, length) << bits;
      // A symbol holds the run above the low eight bits and the level in them. Symbol 0 has no
      // sign bit after it.
      EXPECT_EQ(code.run << 8 | code.level, has_sign ? symbol : 0) << bits;
      EXPECT_EQ(code.negative, has_sign && stream.read_flag()) << bits;
    }
  }
}

// These are faults of a step or two in a sample, which no picture's likeness would show.
// Most vectors of a frame picture are read a short way; the long way is the reference, and what
// either leaves behind shows in the vectors that follow.
TEST(MpegMotion, VectorsReadTheShortWayAreThoseOfTheLongWay) {
  // Lists the form, both vectors and both field choices, so that two motions can be compared at
  // once.
  const auto parts = [](const Motion& motion) {
    return std::tuple(motion.form, motion.vectors[0].x, motion.vectors[0].y, motion.vectors[1].x,
                      motion.vectors[1].y, motion.fields[0], motion.fields[1]);
  };
  std::mt19937 random(3);
  for (int round = 0; round < 3000; ++round) {
    Picture picture{.type = PictureType::B, .frame_pred_frame_dct = false};
    for (auto& codes : picture.f_code) {
      for (u32& code : codes) code = 1 + random() % 9;
    }
    // One direction at a time, and in every third round, has vectors in whole samples.
    picture.full_pel[round % 2] = round % 3 == 0;
    const Headers headers = headers_of(picture);
    Bytes bytes(24);
    // A third of the bytes start with four zero bits, which brings up the long codes and the
    // invalid ones more often.
    for (u8& byte : bytes) byte = static_cast<u8>(random() % 3 == 0 ? random() % 16 : random());
    MotionReader short_way(headers);
    MotionReader long_way(headers);
    BitReader short_bits(bytes);
    BitReader long_bits(bytes);
    // Both readers live through all six vectors, since each vector is coded as a difference from
    // those before it. A fault in the state left behind shows up here even where the vector itself
    // was right.
    for (int vector = 0; vector < 6; ++vector) {
      const MotionForm form = random() % 4 == 0 ? MotionForm::Fields : MotionForm::Whole;
      const size_t direction = random() % 2;
      Motion motion;
      const auto read = short_way.read(short_bits, form, direction, motion);
      const auto expected = long_way.read_long(long_bits, form, direction);
      ASSERT_EQ(read.has_value(), expected.has_value()) << round << " " << vector;
      // Both ways have failed at this point, and what they leave behind is not compared any
      // further.
      if (!read) break;
      ASSERT_EQ(short_bits.position(), long_bits.position()) << round << " " << vector;
      ASSERT_EQ(parts(motion), parts(*expected)) << round << " " << vector;
      ASSERT_EQ(parts(short_way.predicted(direction)), parts(long_way.predicted(direction)));
    }
  }
}

TEST(MpegBlocks, AreDequantisedExactly) {
  // MPEG-1 makes an even result odd by moving it towards zero: in the first case 2 becomes 1 and
  // -4 becomes -3, and the DC is (128 - 4) * 8 = 992. MPEG-2 instead flips the lowest bit of the
  // last coefficient when the sum is even.
  const Headers mpeg1 = headers_of({}, false);
  const Headers mpeg2 = headers_of({});
  // DC at eleven bits starts from 1024 and is not multiplied, so a difference of 1 gives 1025.
  // Quantiser code 9 means 10 on the nonlinear scale, and the second coefficient of the alternate
  // scan lies at 8, not at 1.
  const Headers alternative = headers_of({.intra_dc_precision = 3,
                                          .q_scale_type = true,
                                          .intra_vlc_format = true,
                                          .alternate_scan = true});
  // Large levels are clamped before the parity is looked at. In the case that ends with 2046,
  // level 2047 gives 4095, clamped to 2047; with the 3 at place 0 the sum is 2050, which is even,
  // so place 63 drops to 2046. In the next case, 3 - 2048 is odd and nothing changes.
  const struct {
    Headers headers;
    bool intra;
    std::string bits;  // the quantiser's, then the block's
    std::map<int, int> coefficients;
  } cases[] = {
      {mpeg1, true, "00001 101 011 110 01001 10", {{0, 992}, {1, 1}, {8, -3}}},
      {mpeg1, true, "00001 100 000001 000000 10000000 00000001 10", {{0, 1024}, {1, -509}}},
      {mpeg1, false, "00010 11 000001 000001 00000000 10000000 10", {{0, -5}, {8, 513}}},
      {mpeg2, true, "00001 100 110 10", {{0, 1024}, {1, 2}, {63, 1}}},
      {mpeg2, false, "00001 10 10", {{0, 3}}},
      {mpeg2, false, "00001 10 000001 111110 011111111111 10", {{0, 3}, {63, 2046}}},
      {mpeg2, false, "00001 10 000001 000000 100000000000 10", {{0, 3}, {1, -2048}}},
      {alternative, true, "01001 00 1 101 0110", {{0, 1025}, {8, -10}}},
  };
  for (const auto& [headers, intra, bits, coefficients] : cases) {
    const Bytes bytes = BitWriter().put(bits).bytes();
    BitReader stream(bytes);
    BlockReader reader(headers);
    // Has to come before the block, because the coefficients are scaled by it.
    reader.read_quantiser_scale(stream);
    Coefficients block{};
    if (intra) {
      ASSERT_TRUE(reader.read_intra(stream, 0, block));
    } else {
      Lookahead ahead(stream);
      const BlockReader::Reading reading = reader.non_intra_reading();
      ASSERT_TRUE(headers.sequence.mpeg2
                      ? BlockReader::read_non_intra<true>(reading, stream, ahead, 0, block)
                      : BlockReader::read_non_intra<false>(reading, stream, ahead, 0, block));
      // Bits taken through the lookahead have to be skipped in the stream itself before its
      // position can be compared.
      stream.skip(ahead.used);
    }
    // Each character other than a space is one bit, so the reader must stop right after the
    // end-of-block code.
    EXPECT_EQ(stream.position(), std::ranges::count_if(bits, [](char c) { return c != ' '; }))
        << "the bits read, " << bits;
    // Collects what is not zero, so a stray coefficient fails the comparison just as a missing one
    // does.
    std::map<int, int> found;
    for (int i = 0; i < 64; ++i) {
      if (block[i] != 0) found[i] = block[i];
    }
    EXPECT_EQ(found, coefficients) << bits;
  }
}

}  // namespace
}  // namespace tova::mpeg
