/*
 * Checks two parts that the WMA decoders are built from. The inverse MDCT is compared with the sum
 * that defines it, at every power of two from its smallest to its largest size. Code tables are
 * tested for refusing impossible sets of codewords and, in the built-in ones, for having no gaps.
 */
#include <random>

#include "codec/wma/mdct.h"
#include "codec/wma/v12/code_tables.h"
#include "reference_transform.h"
#include "support/bit_writer.h"
#include "support/results.h"

namespace tova::test {
namespace {

TEST(Mdct, AgreesWithTheDefinitionAtEverySize) {
  std::mt19937 random(1);
  for (u32 size = Mdct::kSmallestSize; size <= Mdct::kLargestSize; size *= 2) {
    // The first and last lines catch errors at the edges. The random ones come from a fixed seed,
    // so a failure repeats.
    Lines lines{{0, 1}, {size - 1, -2}};
    for (int i = 0; i < 30; ++i) lines[random() % size] = static_cast<int>(random() % 200) - 100;
    std::vector<float> input(size), output(2 * size);
    for (const auto& [k, value] : lines) input[k] = static_cast<float>(value);
    Mdct::of_size(size).imdct(output, input, 0.5);
    for (u32 m = 0; m < 2 * size; ++m) {
      ASSERT_NEAR(output[m], imdct_sample(lines, size, m) / 2, 1e-4) << size << " " << m;
    }
  }
}

TEST(WmaVlc, RefusesBrokenTables) {
  using Entries = std::vector<SymbolLength>;
  // In turn: a 1-bit code after a 2-bit one has no aligned place left, three 1-bit codes overfill
  // the tree, 0 is a prefix of 01, and 26 does not fit in 4 bits.
  EXPECT_EQ(error_of(WmaVlc::build_canonical(Entries{{0, 2}, {1, 1}})),
            "Invalid data: Invalid VLC (length 1)");
  EXPECT_EQ(error_of(WmaVlc::build_canonical(Entries{{0, 1}, {1, 1}, {2, 1}})),
            "Invalid data: Overdetermined VLC tree");
  EXPECT_EQ(error_of(WmaVlc::build(std::array{0U, 1U}, Bytes{1, 2})),
            "Invalid data: incorrect VLC codes");
  EXPECT_EQ(error_of(WmaVlc::build(std::array{0U, 26U}, Bytes{1, 4})),
            "Invalid data: Invalid code 1a for 1");
}

TEST(WmaVlc, BuiltInCodesAreCompleteAndHoldEverySymbol) {
  // The first codeword of each symbol, left-aligned in `longest` bits; nothing for a gap.
  const auto symbols_of = [](const WmaVlc& code, unsigned longest) {
    std::map<i32, u32> first_bits;
    // Reads the codeword at start, then jumps over all words that begin with it: of 19 bits, a
    // 3-bit codeword covers 2^16 words. A read that consumes nothing means a gap and empties the
    // result.
    for (u32 start = 0; start < 1U << longest;) {
      const Bytes bytes = BitWriter().put(start, longest).bytes();
      BitReader bits(bytes);
      first_bits[code.read(bits)] = start;
      if (bits.position() == 0) return decltype(first_bits)();
      start += 1U << (longest - bits.position());
    }
    return first_bits;
  };
  const wma12::CodeTables& tables = wma12::built_in_tables();
  const auto exponents = symbols_of(tables.exponent, 19);
  EXPECT_EQ(exponents.size(), 121U);
  EXPECT_EQ(exponents.at(60), 0U);
  const auto gains = symbols_of(tables.noise_gain, 19);
  EXPECT_EQ(gains.size(), 37U);
  // A codeword of 13 bits is shifted by 19 - 13 = 6 to be left-aligned.
  EXPECT_EQ(gains.at(-15), 0b0010111001101U << 6);

  const wma12::SpectralCode& high_rate = tables.spectral[2][0];
  const auto spectral = symbols_of(high_rate.vlc, 21);
  EXPECT_EQ(spectral.size(), 476U);
  EXPECT_EQ(spectral.at(kEscapeSymbol), 0b111100000001U << 9);
  EXPECT_EQ(spectral.at(kEndSymbol), 0b011110U << 15);
  ASSERT_EQ(high_rate.run_levels.size(), 476U);
  EXPECT_EQ(high_rate.run_levels[2 + 113 + 68].run, 0U);
  EXPECT_EQ(high_rate.run_levels[2 + 113 + 68].level, 3U);
  EXPECT_EQ(high_rate.run_levels.back().level, 70U);
}

}  // namespace
}  // namespace tova::test
