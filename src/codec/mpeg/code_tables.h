// The lookup tables of the code lists, built on first use and shared by all decoders.
#pragma once

#include <array>

#include "codec/mpeg/code_lists.h"

namespace tova::mpeg {

// What a read is told to give for bits that begin no codeword.
inline constexpr i32 kNoCode = -1;

// A coefficient code that, with its sign, takes at most `kShortCodeBits` bits, found by those bits
// in one step. Most coefficients of a block have one, so they are read without the prefix code.
struct ShortCoefficient {
  u8 length = 0;  // with the sign; 0 where the bits begin no short code
  u8 run = 0;
  u8 level = 0;  // 0 for the end of the block
  bool negative = false;
};

inline constexpr unsigned kShortCodeBits = 10;
using ShortCoefficients = std::array<ShortCoefficient, 1U << kShortCodeBits>;

struct CodeTables {
  PrefixCode address;
  std::array<PrefixCode, 3> macroblock_type;  // I, P, B
  PrefixCode pattern;
  PrefixCode motion;
  std::array<PrefixCode, 2> dc_size;  // luma, chroma
  std::array<PrefixCode, 2> coefficients;
  std::array<ShortCoefficients, 2> short_coefficients;
};

const CodeTables& code_tables();

}  // namespace tova::mpeg
