/*
 * Writes WMA packets bit by bit, decodes them and compares the sound with blocks computed from the
 * definition of the inverse MDCT. decode() runs the packets through a decoder with short test
 * codewords, and add_block builds the expected samples. The bits follow a fixed order: packet
 * header if frames may cross packets, block lengths if they vary, channel flags, gain, envelope,
 * spectrum. Tests of the layout, the envelope and the spectrum call those stages without a
 * decoder.
 */
#include "codec/wma/v12/wma12_decoder.h"

#include "codec/wma/v12/lsp_codebook.h"
#include "codec/wma/v12/spectrum.h"
#include "reference_transform.h"
#include "support/bit_writer.h"
#include "support/results.h"
#include "support/wma_stand_in_tables.h"

namespace tova::test {
namespace {

using testing::HasSubstr;

// The field holds the gain less one: 0111011 is 59.
const std::string kGain60 = " 0111011 ";
// One codeword for each exponent band, and 0 means no change from the band before.
const std::string kFlatEnvelope(25, '0');  // of a block of 2048 lines at 44.1 kHz

AsfAudioStream stream_of(u16 channels, u8 flags, u32 rate = 44100, u32 bit_rate = 64000) {
  return {1, kWma2FormatTag, channels, rate, bit_rate * channels, 16, 16, {0, 0, 0, 0, flags, 0}};
}

// The samples of all the packets, fed in portions that are not packets, and of the flush.
WmvResult<std::vector<float>> decode(const AsfAudioStream& stream,
                                     const std::vector<std::string>& packets) {
  const auto decoder = TOVA_TRY(open_wma12_decoder(stream, stand_in_wma12_tables()));
  std::vector<float> samples;
  const auto feed = [&](ByteSpan data) -> WmvResult<> {
    if (const auto block = TOVA_TRY(decoder->decode_packet(data, 0))) {
      samples.insert(samples.end(), block->samples.begin(), block->samples.end());
    }
    return {};
  };
  for (const std::string& bits : packets) {
    Bytes packet = BitWriter().put(bits).bytes();
    packet.resize(stream.block_align);
    // Five bytes and then eleven: the decoder has to put packets together by block_align itself.
    TOVA_TRY(feed(ByteSpan(packet).first(5)));
    TOVA_TRY(feed(ByteSpan(packet).subspan(5)));
  }
  // Empty data flushes the half-faded block that still waits for a successor.
  TOVA_TRY(feed({}));
  return samples;
}

// A gain of 60 is a factor of 10^(60 / 20) = 1000. The 2 / len belongs to the transform, and 32768
// brings 16-bit levels to the range of floats.
double scale_at_gain_60(int len) { return 1000.0 * 2 / len / 32768; }

std::vector<double> long_block(const Lines& lines, double scale = scale_at_gain_60(2048)) {
  std::vector<double> sound(4096);
  // The block is centred in two frames of output, the decoded one and the flushed one, and fades
  // over a whole block length on both sides.
  add_block(sound, lines, scale, 1024, 2048, 2048, 2048);
  return sound;
}

TEST(Wma12Layout, FollowsTheRates) {
  const auto stereo = wma12::derive_layout(stream_of(2, 0x0F)).value();
  EXPECT_EQ(std::tuple(stereo.frame_len, stereo.noise_coding, stereo.spectral_pair,
                       stereo.offset_field_bits, stereo.blocks.size()),
            std::tuple(2048U, false, 2U, 10U, 5U));
  EXPECT_EQ(stereo.blocks[2].exponent_bands.size(), 17U);
  const auto mono = wma12::derive_layout(stream_of(1, 0, 22050, 20000)).value();
  EXPECT_EQ(mono.blocks.at(0).noise_band_start, 717U);
  EXPECT_THAT(mono.blocks[0].noise_bands, testing::ElementsAre(167, 48));

  // Flags 0x0D with eight bytes of extra data mean one fixed block size, although the bit for
  // variable sizes is set.
  AsfAudioStream fixed = stream_of(2, 0x0D);
  fixed.extradata.resize(8);
  EXPECT_EQ(wma12::derive_layout(fixed)->blocks.size(), 1U);
  EXPECT_THAT(error_of(wma12::derive_layout(stream_of(1, 0, 0))),
              HasSubstr("invalid audio params"));
  EXPECT_THAT(error_of(wma12::derive_layout(stream_of(3, 0))), HasSubstr("only mono/stereo"));
}

TEST(Wma12Decoder, OverlapsBlocksOfAllSizesAndCarriesAFrameOverThreePackets) {
  std::string spanning = "001" + std::string("0111011") + kFlatEnvelope;
  Lines dense;
  for (u32 line = 0; line < 40; ++line) spanning += "0101", dense[line] = 1;
  spanning += "001";
  const std::string whole = "00 10 10 1" + kGain60 + "1" + std::string(17, '0') + "011 1 001" +
                            "01 1" + kGain60 + "0 110 0 001" +  // these two reuse the envelope
                            "00 1" + kGain60 + "0 101 1 001";
  // The first packet is full: 21 header bits, 75 of the first frame and 32 of the next make 128.
  // The second counts no frame and adds its 120 bits to the one begun. In the third, 0000000101110
  // = 46 says how many bits still belong to that frame, 198 - 152.
  const auto samples =
      decode(stream_of(1, 0x07), {"0000 0010 0000000000000" + whole + spanning.substr(0, 32),
                                  "0001 0000" + spanning.substr(32, 120),
                                  "0010 0001 0000000101110" + spanning.substr(152)});
  std::vector<double> expected(3 * 2048);
  // Sound starts half a frame into the output. Neighbours fade over the length of the shorter one,
  // so the block of 1024 rises over 512.
  add_block(expected, {{1, 1}}, scale_at_gain_60(512), 1024, 512, 512, 512);
  add_block(expected, {{0, -2}}, scale_at_gain_60(512), 1536, 512, 512, 512);
  add_block(expected, {{3, 1}}, scale_at_gain_60(1024), 2048, 1024, 512, 1024);
  add_block(expected, dense, scale_at_gain_60(2048), 3072, 2048, 1024, 2048);
  ASSERT_OK(samples);
  expect_channel(*samples, 0, 1, expected);
}

TEST(Wma12Decoder, UndoesMidSide) {
  const std::string one = kGain60 + kFlatEnvelope, both = one + kFlatEnvelope;
  // The first three bits are the mid/side flag and a flag for each coded channel. In the spectrum
  // 010 puts a 1 on the next line and 011 skips a line first; a sign bit follows, 1 for plus. 001
  // ends a channel, but a side channel ends with 000. In the last case 000 is an escape with level
  // 100101100 = 300 and run 00111110100 = 500.
  const std::tuple<std::string, Lines, Lines> cases[] = {
      {"0 11" + both + "010 1 001  011 1 001", {{0, 1}}, {{1, 1}}},
      {"1 11" + both + "010 1 001  011 1 000", {{0, 1}, {1, 1}}, {{0, 1}, {1, -1}}},
      {"1 10" + one + "010 1 001", {{0, 1}}, {{0, 1}}},
      {"1 01" + one + "010 1 000", {{0, 1}}, {{0, -1}}},
      {"0 10" + one + "000 100101100 00111110100 0 001", {{500, -300}}, {}},
  };
  for (const auto& [bits, left, right] : cases) {
    SCOPED_TRACE(bits);
    const auto samples = decode(stream_of(2, 0x01), {bits}).value();
    expect_channel(samples, 0, 2, long_block(left));
    expect_channel(samples, 1, 2, long_block(right));
  }
}

TEST(Wma12Decoder, Version1SkipsThreeLinesAndAlignsAfterEachChannel) {
  AsfAudioStream stream = stream_of(2, 0);
  stream.format_tag = kWma1FormatTag;
  stream.extradata = {0, 0, 1, 0};
  const std::string envelope = "10000" + std::string(24, '0');
  const auto samples =
      decode(stream, {"0 11" + kGain60 + envelope + envelope + "010 1 001 11111 011 0 001"})
          .value();
  // Version 1 scales its transform by a further sqrt(2048 / 2) = 32.
  expect_channel(samples, 0, 2, long_block({{3, 1}}, scale_at_gain_60(2048) * 32));
  expect_channel(samples, 1, 2, long_block({{4, -1}}, scale_at_gain_60(2048) * 32));
}

TEST(Wma12Envelope, LineSpectralPairsGiveTheInverseFourthRoot) {
  const auto layout = wma12::derive_layout(stream_of(1, 0)).value();
  const WmaVlc unused;
  // Ten indices, of three bits for the first and the last two and four for the others, make 37
  // bits. Each picks entry 3 of its codebook row.
  const Bytes indices = BitWriter().put("011 0011 0011 0011 0011 0011 0011 0011 011 011").bytes();
  BitReader bits(indices);
  wma12::Envelope envelope;
  ASSERT_OK(wma12::EnvelopeReader(layout, unused).read(bits, 0, envelope));
  EXPECT_EQ(bits.position(), 37U);
  for (u32 line = 0; line < 2048; line += 37) {
    const double w = 2 * std::cos(line * std::numbers::pi / 2048);
    double products[] = {0.5, 0.5};
    for (size_t i = 0; i < 10; ++i) products[i % 2] *= w - wma12::kLspCodebook[i].values[3];
    const double v = (w + 2) * std::pow(products[0], 2) + (2 - w) * std::pow(products[1], 2);
    EXPECT_NEAR(envelope.exponents[line] * std::pow(v, 0.25), 1, 1e-3) << line;
  }
}

TEST(Wma12Spectrum, NoiseFollowsTheGainsAndAShorterBlocksEnvelope) {
  const auto layout = wma12::derive_layout(stream_of(1, 0x05, 22050, 20000)).value();
  wma12::ChannelCoding channel{.envelope = {.max = 4, .bsize = 1}};
  channel.envelope.exponents.fill(4);
  std::fill_n(&channel.envelope.exponents[400], 112, 1.0F);  // from line 800 on
  channel.noise_band_gain[0] = 40;                           // lines 717 to 883
  channel.raw_coefs[717] = 9;                                // so this one moves up to line 884
  std::vector<float> spectrum(1024);
  wma12::SpectrumBuilder(layout).build(channel, 0, 20, spectrum);

  const auto loudness = [&](size_t begin, size_t end) {
    double sum = 0;
    for (size_t i = begin; i < end; ++i) sum += std::pow(spectrum[i] * 512, 2);
    return std::sqrt(sum / static_cast<double>(end - begin));
  };
  // The gain 40 means noise of 10^(40 / 20) = 100 in the first band, and 25 where the envelope
  // falls from 4 to 1. The coefficient gives 9 * 10 / 4 = 22.5, with 10 from the total gain of 20
  // and 4 the envelope's maximum.
  EXPECT_NEAR(loudness(0, 717), 0.2, 0.02);
  EXPECT_NEAR(loudness(717, 800), 100, 15);
  EXPECT_NEAR(loudness(802, 884), 25, 4);
  EXPECT_NEAR(loudness(884, 885), 22.5, 0.1);
  EXPECT_NEAR(loudness(932, 1024), 0.05, 0.01);
}

TEST(Wma12Decoder, RefusesDamagedStreams) {
  const std::string header = "0000 0010 0000000000000 ";
  // In the first case the count drops to -1 because no frame is carried over, and 128 - 8 = 120
  // bits are left. In the second the offset 127 passes the 107 bits behind the header. In the
  // last, the gain field runs on while it reads 127, and 7 * 127 + 5 is too much for a float as a
  // power of ten.
  const std::tuple<u8, std::string, std::string> cases[] = {
      {0x03, "0000 0000", "nb_frames is -1 bits left 120"},
      {0x03, "0000 0010 0000001111111", "Invalid last frame bit offset"},
      {0x0F, header + "101", "prev_block_len_bits out of range"},
      {0x07, header + "00 01 00 0 00", "frame_len overflow: block_pos=1024 block_len=2048"},
      {0x07, header + "00 01 00 1" + kGain60 + "0", "exponents not initialized"},
      {0x01, std::string(128, '1'), "total_gain overread"},
      {0x01, "1" + kGain60 + "1111111111111110011", "Exponent out of range: 96"},
      {0x01, "1" + kGain60 + kFlatEnvelope + "000 000000001 11111111111",
       "overflow in spectral RLE"},
      {0x01, std::string(50, '1') + "0000101" + kFlatEnvelope + "010 1 001", "gain out of range"},
  };
  for (const auto& [flags, bits, message] : cases) {
    EXPECT_THAT(error_of(decode(stream_of(1, flags), {bits})), HasSubstr(message));
  }
  // The first packet opens a frame and the others prolong it without end, by 15 bytes each, some
  // 33000 in all.
  std::vector<std::string> endless(2200, "0000 0000");
  endless[0] = "0000 0001";
  EXPECT_THAT(error_of(decode(stream_of(1, 0x03), endless)), HasSubstr("bit reservoir overflow"));
}

// A damaged frame between two good ones: the frame after it must come out as it would from a
// decoder that never saw what came before, with neither overlap, envelope nor held frame left over.
TEST(Wma12Decoder, StartsAfreshAfterADamagedFrame) {
  AsfAudioStream stream = stream_of(2, 0x07);
  stream.block_align = 64;
  const std::string both_loud =
      "00 00 01 0 11" + kGain60 + kFlatEnvelope + kFlatEnvelope + "110 1 001  110 1 001";
  const std::string left_then_damaged = "01 0 10" + kGain60 + "0 110 1 001" +  // a 1024-line block
                                        "00 0 10" + kGain60 + "0 000 000000001 11111111111 1";
  const std::string after =
      "00 00 00 0 11" + kGain60 + kFlatEnvelope + kFlatEnvelope + "011 1 001  010 0 001";
  const auto packet = [&](const std::string& bits) {
    Bytes bytes = BitWriter().put(bits).bytes();
    bytes.resize(stream.block_align);
    return bytes;
  };
  const Bytes first = packet("0000 0010 0000000000000" + both_loud + left_then_damaged);
  // A count of 1 completes the frame carried over from the first packet, so its damage shows only
  // now.
  const Bytes failing = packet("0001 0001 0000000000000");
  // The offset 5 covers 10101, the tail of a frame that neither decoder holds; both must skip it.
  const Bytes next = packet("0010 0010 0000000000101 10101" + after);

  const auto decoder = open_wma12_decoder(stream, stand_in_wma12_tables()).value();
  ASSERT_TRUE(decoder->decode_packet(first, 0).value());
  EXPECT_THAT(error_of(decoder->decode_packet(failing, 0)), HasSubstr("overflow in spectral RLE"));
  const auto fresh = open_wma12_decoder(stream, stand_in_wma12_tables()).value();
  for (const ByteSpan data : {ByteSpan(next), ByteSpan()}) {
    const auto expected = fresh->decode_packet(data, 0).value().value().samples;
    // Two silent outputs would be equal too and prove nothing.
    ASSERT_TRUE(std::ranges::any_of(expected, [](float value) { return value != 0; }));
    EXPECT_EQ(decoder->decode_packet(data, 0).value().value().samples, expected);
  }
}

TEST(Wma12Decoder, BoundsWhatOneObjectDecodesTo) {
  AsfAudioStream stream = stream_of(2, 0x01);
  stream.block_align = 1;  // each zero byte is a silent frame of 16 KiB
  // A million such frames would take 16 GiB, so the decoder has to stop by its own limit.
  EXPECT_THAT(error_of(open_wma12_decoder(stream).value()->decode_packet(Bytes(1 << 20), 0)),
              HasSubstr("too much sound"));
}

}  // namespace
}  // namespace tova::test
