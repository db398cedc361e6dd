#include "codec/wma/pro/wma_pro_decoder.h"

#include "codec/wma/pro/channel_groups.h"
#include "codec/wma/pro/coefficients.h"
#include "codec/wma/pro/scale_factors.h"
#include "codec/wma/pro/tiling.h"
#include "reference_transform.h"
#include "support/bit_writer.h"
#include "support/results.h"
#include "support/wma_stand_in_tables.h"

namespace tova::test {
namespace {

using testing::HasSubstr;

// The field that starts at this bit holds the power of two by which a frame may be split: 1 here,
// so 512 or 256. The 0x20 refused below holds 4, and 512 / 16 = 32 is too small.
constexpr u8 kTwoSizes = 0x08;
constexpr u8 kLengthPrefix = 0x40;

// Frames of 512 samples, in packets of 256 bits whose length fields take 9.
AsfAudioStream stream_of(u16 channels, u8 flags, u8 mask = 0) {
  AsfAudioStream stream{1, kWmaProFormatTag, channels, 8000, 8000, 32, 16, Bytes(18)};
  stream.extradata[0] = 16;
  stream.extradata[2] = mask;
  stream.extradata[14] = flags;
  return stream;
}

std::string digits(std::string bits) {
  std::erase(bits, ' ');
  return bits;
}

// The header takes 15 bits: the sequence number in the upper 4 of 6, then how many bits finish the
// frame that the packet before began. That count is the string's length, so a tail must hold no
// blanks.
Bytes packet(u32 sequence, const std::string& tail, const std::string& rest = "") {
  Bytes bytes = BitWriter().put(sequence << 2, 6).put(tail.size(), 9).put(tail).put(rest).bytes();
  bytes.resize(32);
  return bytes;
}

WmvResult<std::vector<float>> decode(const AsfAudioStream& stream, std::vector<Bytes> packets) {
  const auto decoder = TOVA_TRY(open_wma_pro_decoder(stream, stand_in_wma_pro_tables()));
  std::vector<float> samples;
  // The decoder holds a frame back while the next packet might still continue it, so an empty
  // packet at the end brings out the last ones.
  packets.emplace_back();
  for (const Bytes& data : packets) {
    if (const auto block = TOVA_TRY(decoder->decode_packet(data, 0))) {
      samples.insert(samples.end(), block->samples.begin(), block->samples.end());
    }
  }
  return samples;
}

std::string flat_factors(size_t size_index) {
  const auto layout = wmapro::derive_layout(stream_of(1, kTwoSizes)).value();
  return std::string(2 + 2 * layout.blocks[size_index].band_count(), '0');
}

// Lines 0, 1 and 3 as a vector, four zeros that end the vectors, and the end of the block.
const std::string kThreeLines = " 0 10 101 01 01 ";
const Lines kThreeLinesValues = {{0, 1}, {1, -2}, {3, 3}};
const std::string kSilentFrame = "0000";  // mono, of one size, before its trailer

// 80 dB is a factor of 10^(80 / 20) = 1e4. The frames reach it by 110110, which is -10 as a signed
// six-bit step.
double scale_at_80_db(int len) { return 1e4 * 2 / len / 32768; }

TEST(WmaProDecoder, OverlapsSubframesAndUndoesStereo) {
  // Two subframes of 256 in both channels; the first codes only the side, the second nothing.
  const std::string frame = "1 1 0 0  00 0 0 1 01 0 110110 000 0 0" + flat_factors(1) +
                            flat_factors(1) + kThreeLines + "00 0 10 00  11";
  const std::string silent = "1 0 0 0  00 0 10 00  1";
  const auto samples =
      decode(stream_of(2, kTwoSizes), {packet(0, "", silent + "1" + frame + silent + "0")});
  ASSERT_OK(samples);
  std::vector<double> left(3 * 512), right(3 * 512);
  // Left is the first coded channel minus the second, right is their sum. With only the second
  // coded, left gets the side negated and right the side itself.
  add_block(left, kThreeLinesValues, -scale_at_80_db(256), 256, 256, 256, 256);
  add_block(right, kThreeLinesValues, scale_at_80_db(256), 256, 256, 256, 256);
  expect_channel(*samples, 0, 2, left);
  expect_channel(*samples, 1, 2, right);
}

TEST(WmaProDecoder, CarriesPrefixedFramesOverPacketsUnlessOneIsLost) {
  const auto prefixed = [](const std::string& frame) {
    // The length counts its own 9 bits, the frame and the 2 closing bits, hence 11. Blanks must go
    // first, or they would count as bits.
    return fmt::format("{:09b}{}10", digits(frame).size() + 11, digits(frame));
  };
  const std::string loud = prefixed("0 001 0 110110" + flat_factors(0) + kThreeLines);
  // Fill bits make the first frame so long that 20 bits of the second fit behind it.
  const std::string first = prefixed("0 1 00 1000 10111111" + std::string(192, '0') + "00");
  // The 10111111 is 191 and announces 192 fill bits. That makes a frame of 210 bits, 221 with
  // prefix and closing bits, and 15 + 221 + 20 = 256.
  ASSERT_EQ(first.size(), 256U - 15 - 20);
  // Sequence numbers have 4 bits, so 0 follows 15 and the 20 held bits join the tail. With 1 a
  // packet is missing: both parts are dropped, and only the two silent frames come out.
  const auto run = [&](u32 sequence) {
    return decode(stream_of(1, kLengthPrefix),
                  {packet(15, "", first + loud.substr(0, 20)),
                   packet(sequence, loud.substr(20), prefixed(kSilentFrame))})
        .value();
  };
  std::vector<double> expected(3 * 512);
  add_block(expected, kThreeLinesValues, scale_at_80_db(512), 256, 512, 512, 512);
  expect_channel(run(0), 0, 1, expected);
  EXPECT_EQ(run(1), std::vector<float>(2 * 512));
}

TEST(WmaProDecoder, KeepsWholeHeldFramesWhenNoTailComes) {
  // Zeros may stand before the closing 1, and the bit after it says whether another frame follows.
  // So 0011 leads on to the second frame and 10 ends the packet.
  const std::string two = kSilentFrame + "0011" + kSilentFrame + "10";
  const std::string trimmed = "1 1 0001100100 1 0000001100 000 11";  // by 100 and by 12
  EXPECT_EQ(decode(stream_of(1, 0), {packet(0, "", two), packet(1, "", two)}).value().size(),
            4 * 512U);
  EXPECT_EQ(decode(stream_of(1, 0), {packet(0, "", two), packet(1, "", trimmed)}).value().size(),
            2 * 512U + 400);
  // The second frame never comes to its closing bit.
  EXPECT_EQ(
      decode(stream_of(1, 0), {packet(0, "", kSilentFrame + "11 0 1 01 0 00")}).value().size(),
      512U);
}

TEST(WmaProTiling, OrdersUnevenChannelsAndEndsWithTheData) {
  const auto layout = wmapro::derive_layout(stream_of(2, kTwoSizes)).value();
  // The 0 lets the channels differ. Channel 1 alone (01) takes a half (1), then channel 0 a whole
  // (0), and the other half of channel 1 needs no bits. Channel 0 is listed first though it was
  // coded second.
  const Bytes uneven = BitWriter().put("0 01 1  0").bytes();
  BitReader bits(uneven);
  EXPECT_EQ(wmapro::read_tiling(bits, layout).value(),
            (std::vector<wmapro::Subframe>{{0, 0, {0}}, {0, 1, {1}}, {256, 1, {1}}}));
  BitReader nothing;
  EXPECT_THAT(error_of(wmapro::read_tiling(nothing, layout)),
              HasSubstr("incomplete channel tiling"));
}

TEST(WmaProCoefficients, ReadsEveryEscape) {
  const auto read = [](std::string_view text, std::optional<u32> vectors) -> WmvResult<Lines> {
    const Bytes bytes = BitWriter().put(text).bytes();
    BitReader bits(bytes);
    std::vector<float> coefs(64);
    TOVA_TRY(wmapro::read_coefficients(bits, stand_in_wma_pro_tables(), vectors, coefs));
    Lines lines;
    for (u32 i = 0; i < coefs.size(); ++i) {
      if (coefs[i] != 0) lines[i] = coefs[i];
    }
    return lines;
  };
  // The vector of four escapes into two pairs, and the second pair escapes again into single
  // values. The last one adds a 16-bit 256 to 100, which makes 356. The signs 1010 follow for all
  // four, 1 meaning plus.
  EXPECT_EQ(read("0  00 1 0 01 10 10 0000000100000000 1010  01", 4).value(),
            (Lines{{0, 4}, {1, -5}, {2, 7}, {3, -356}}));
  EXPECT_EQ(read("0  10 1  11 0  00 0 00001001 10 10 1  00 0 00000101 110 000110 0  01", 0).value(),
            (Lines{{3, 1}, {4, -28}, {8, 9}, {19, -5}}));
  EXPECT_EQ(read("1  10 1  01", 0).value(), (Lines{{1, 2}}));
  // A skip of 60 + 4 lands on 64, just past the last line, and still passes; 65 overflows.
  EXPECT_OK(read("0  00 0 00000001 110 111100", 0));
  EXPECT_THAT(error_of(read("0  00 0 00000001 110 111101", 0)), HasSubstr("RLE overflow"));
  EXPECT_THAT(error_of(read("0  00 0 00000001 111", 0)), HasSubstr("broken coefficient escape"));
  EXPECT_THAT(error_of(read("1  11", 0)), HasSubstr("coefficient VLC index"));
}

TEST(WmaProScaleFactors, AreResampledAndCorrected) {
  const auto layout = wmapro::derive_layout(stream_of(1, kTwoSizes)).value();
  // In steps of 2, band 0 alone is 10 up; then band 1 goes down by 2 and, by escape, band 3 up
  // by 1.
  const Bytes bytes =
      BitWriter()
          .put("01 10 01" + flat_factors(0).substr(6) + "1 10 0 00 00000001 00001 1 01")
          .bytes();
  BitReader bits(bytes);
  wmapro::ScaleFactors factors;
  ASSERT_OK(factors.read(bits, stand_in_wma_pro_tables(), layout, 0, true));
  ASSERT_OK(factors.read(bits, stand_in_wma_pro_tables(), layout, 1, false));
  // Levels count down from the highest band, here band 0, in steps of 2: (-10 - 2) * 2 = -24, -10
  // * 2 = -20 and (-10 + 1) * 2 = -18.
  EXPECT_EQ((std::array{factors.level(0), factors.level(1), factors.level(2), factors.level(3)}),
            (std::array<i64, 4>{0, -24, -20, -18}));
}

TEST(WmaProChannelGroups, MixOnlyTheirMembersInTheirBands) {
  const auto layout = wmapro::derive_layout(stream_of(6, 0, 0x3F)).value();
  EXPECT_EQ(layout.low_freq_channel, 3U);
  const wmapro::BlockLayout& block = layout.blocks[0];
  // Channels 0, 2 and 4 by a matrix that turns 0 and 2 by a quarter; the rest by default in band 0.
  const Bytes bytes = BitWriter().put("0 101010 11 000000 100000 100000 110 1  111 10 0 1").bytes();
  BitReader bits(bytes);
  std::vector<std::vector<float>> coefs;
  for (int channel = 0; channel < 6; ++channel) coefs.emplace_back(512, channel + 1.0F);
  const auto groups = wmapro::read_channel_groups(bits, layout, block, {0, 1, 2, 3, 4, 5}).value();
  for (const auto& group : groups) wmapro::inverse_channel_transform(group, block, coefs);
  // Channel c starts at c + 1. The matrix works in every band, so channels 0, 2 and 4 end alike in
  // both lists, while 1, 3 and 5 keep 2, 4 and 6 outside band 0.
  const float low[] = {-3, 6.4453F, 1, 0.7891F, -5, -3.7422F}, high[] = {-3, 2, 1, 4, -5, 6};
  for (size_t channel = 0; channel < 6; ++channel) {
    EXPECT_NEAR(coefs[channel].front(), low[channel], 1e-3) << channel;
    EXPECT_NEAR(coefs[channel].back(), high[channel], 1e-3) << channel;
  }
}

TEST(WmaProDecoder, RefusesWhatItCannotDecode) {
  AsfAudioStream no_rate = stream_of(1, 0);
  no_rate.sample_rate = 0;
  const std::tuple<AsfAudioStream, std::string, std::string> cases[] = {
      {no_rate, "", "invalid audio params"},
      {stream_of(2, 0, 0x3F), "", "channel layout: stream=2, mask=0x0000003f"},
      {stream_of(1, 0x20), "", "subframe too small"},
      {stream_of(1, 0), "0 0 1", "reserved subframe bit"},
      {stream_of(1, 0), "0 1 00 1000 11111111", "fill bits overflow"},
      {stream_of(1, 0), "0 001 1 11111111", "num_vec_coeffs too large"},
      {stream_of(1, 0),
       "0 001 0 011111" + std::string(120, '1') + "00000" + flat_factors(0) + kThreeLines,
       "gain out of range"},
      {stream_of(1, kLengthPrefix), "000010000 0000 100",
       "length mismatch: declared=16, consumed=13"},
  };
  for (const auto& [stream, bits, message] : cases) {
    EXPECT_THAT(error_of(decode(stream, {packet(0, "", bits)})), HasSubstr(message));
  }
  const auto bare = open_wma_pro_decoder(stream_of(1, 0)).value();
  // This frame is only held, so the missing code shows up one call later, when the empty packet
  // has it decoded.
  EXPECT_OK(bare->decode_packet(packet(0, "", "0 001 0 000001"), 0));
  EXPECT_THAT(error_of(bare->decode_packet({}, 0)),
              HasSubstr("lacks the WMA Pro scale-factor code"));
}

}  // namespace
}  // namespace tova::test
