/*
 * Turns the bits of one channel into signed, still unscaled lines. read_coefficients first picks
 * one of two run/level codes, lets read_vectors fill the low lines in fours, and then places
 * single values between runs until an end symbol or the last line. Runs merely move the position
 * forward, which is why the lines must be zero on entry. Large magnitudes leave the code tables
 * through read_large_value in both parts.
 */
#include "codec/wma/pro/coefficients.h"

#include <bit>

namespace tova::wmapro {
namespace {

constexpr i32 kVector1Escape = 100;

constexpr u16 kRunsPerLevel0[] = {150, 40, 20, 10, 5, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                                  2,   2,  2,  2,  2, 2, 2, 2, 2, 2, 2, 2, 2, 1};
constexpr u16 kRunsPerLevel1[] = {100, 30, 10, 6, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                                  2,   2,  2,  2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                                  2,   2,  2,  2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1};
static_assert(std::size(kRunsPerLevel0) == 28 && std::size(kRunsPerLevel1) == 52);

// Up to three flags choose the width: 0 gives 8 bits, 10 gives 16, 110 gives 24 and 111 gives 31.
u32 read_large_value(BitReader& bits) {
  for (const unsigned width : {8U, 16U, 24U}) {
    if (!bits.read_flag()) return bits.read(width);
  }
  return bits.read(31);
}

// A symbol below 100 is the magnitude itself; symbol 100 followed by a large value of 5 gives 105.
WmvResult<u32> read_single(BitReader& bits, const CodeTables& tables) {
  const i32 symbol = tables.vector1.read(bits);
  if (symbol < 0) return invalid_data("WMA Pro vec1 VLC");
  return static_cast<u32>(symbol) + (symbol == kVector1Escape ? read_large_value(bits) : 0);
}

// Falls back from four values to pairs to single ones. A vector4 symbol of 0x1203 unpacks to 1, 2,
// 0, 3, and a vector2 symbol of 0x25 to 2, 5. A negative pair symbol costs two single reads, for
// that pair alone.
WmvResult<std::array<u32, 4>> read_four(BitReader& bits, const CodeTables& tables) {
  if (const i32 symbol = tables.vector4.read(bits); symbol >= 0) {
    const auto packed = static_cast<u32>(symbol);
    return std::array{packed >> 12 & 15, packed >> 8 & 15, packed >> 4 & 15, packed & 15};
  }
  std::array<u32, 4> values;
  for (size_t i = 0; i < values.size(); i += 2) {
    const i32 pair = tables.vector2.read(bits);
    values[i] = pair >= 0 ? static_cast<u32>(pair) >> 4 : TOVA_TRY(read_single(bits, tables));
    values[i + 1] = pair >= 0 ? static_cast<u32>(pair) & 15 : TOVA_TRY(read_single(bits, tables));
  }
  return values;
}

// Gives the number of lines read.
WmvResult<size_t> read_vectors(BitReader& bits, const CodeTables& tables,
                               std::optional<u32> vector_count, std::span<float> coefs) {
  // An empty count does not equal 0 and goes on. Leaving before the checks lets a spectrum without
  // vectors do without these three tables.
  if (vector_count == 0U) return 0;
  TOVA_TRY(tables.vector4.require("WMA Pro vector-4"));
  TOVA_TRY(tables.vector2.require("WMA Pro vector-2"));
  TOVA_TRY(tables.vector1.require("WMA Pro vector-1"));
  size_t line = 0;
  size_t zeros = 0;
  bool sparse = false;
  // A given count is a multiple of four and at most the block length, so writing four lines at a
  // time stays in bounds. Otherwise zeros are counted across vectors: with 2048 lines the ninth in
  // a row ends the part, with 128 lines the first. The vector in hand is still finished.
  while (vector_count ? line < *vector_count : line < coefs.size() && !sparse) {
    const std::array<u32, 4> magnitudes = TOVA_TRY(read_four(bits, tables));
    for (const u32 magnitude : magnitudes) {
      zeros = magnitude == 0 ? zeros + 1 : 0;
      sparse |= zeros > coefs.size() / 256;
      coefs[line++] = magnitude == 0 ? 0 : read_sign(bits, magnitude);
    }
  }
  return line;
}

// The level precedes the run. After it, 0 means no run, 10 a run of 1 to 4, and 110 a run of 4 or
// more whose field is 11 bits wide for 2048 lines. Such a run can pass the end of the block, which
// the caller checks.
WmvResult<RunLevel> read_escape(BitReader& bits, size_t len) {
  const u32 level = read_large_value(bits);
  if (!bits.read_flag()) return RunLevel{0, level};
  if (!bits.read_flag()) return RunLevel{bits.read(2) + 1, level};
  if (bits.read_flag()) return invalid_data("WMA Pro broken coefficient escape");
  return RunLevel{bits.read(static_cast<unsigned>(std::bit_width(len - 1))) + 4, level};
}

}  // namespace

WmvResult<> read_coefficients(BitReader& bits, const CodeTables& tables,
                              std::optional<u32> vector_count, std::span<float> coefs) {
  static const std::array run_levels = {run_levels_by_symbol(kRunsPerLevel0),
                                        run_levels_by_symbol(kRunsPerLevel1)};
  // This bit lies ahead of the vectors, though it concerns the part after them, and it selects
  // both the code and its run/level table.
  const u32 table = bits.read(1);
  const WmaVlc& code = tables.coefficient[table];
  size_t line = TOVA_TRY(read_vectors(bits, tables, vector_count, coefs));
  if (line < coefs.size()) TOVA_TRY(code.require("WMA Pro coefficient"));
  while (line < coefs.size()) {
    const i32 symbol = code.read(bits);
    if (symbol == kEndSymbol) break;
    if (symbol >= std::ssize(run_levels[table]))
      return invalid_data("WMA Pro coefficient VLC index");
    const RunLevel pair = symbol > kEndSymbol ? run_levels[table][static_cast<size_t>(symbol)]
                                              : TOVA_TRY(read_escape(bits, coefs.size()));
    line += pair.run;
    // A run that ends exactly at the block's end stores no level and is accepted; one that goes
    // further fails below.
    if (line < coefs.size()) coefs[line++] = read_sign(bits, pair.level);
  }
  if (line > coefs.size()) return invalid_data("WMA Pro spectral RLE overflow");
  return {};
}

}  // namespace tova::wmapro
