// The lookup tables of the code lists, built on first use and shared by all decoders.
#pragma once

#include <array>

#include "codec/mpeg/code_lists.h"

namespace tova::mpeg {

// What a read is told to give for bits that begin no codeword.
inline constexpr i32 kNoCode = -1;

// A code that, with the sign that follows it, takes at most `kShortCodeBits` bits, found by those
// bits in one step. Most coefficients and vectors have one, so they are read without the prefix
// code.
struct ShortCode {
  u8 length = 0;  // with the sign; 0 where the bits begin no short code
  u8 run = 0;
  u8 level = 0;  // 0 for the one code without a sign: the end of a block, or no motion
  bool negative = false;
};

inline constexpr unsigned kShortCodeBits = 10;
using ShortCodes = std::array<ShortCode, 1U << kShortCodeBits>;

struct CodeTables {
  PrefixCode address;
  std::array<PrefixCode, 3> macroblock_type;  // I, P, B
  PrefixCode pattern;
  PrefixCode motion;
  ShortCodes short_motion;
  std::array<PrefixCode, 2> dc_size;  // luma, chroma
  std::array<PrefixCode, 2> coefficients;
  std::array<ShortCodes, 2> short_coefficients;
};

const CodeTables& code_tables();

}  // namespace tova::mpeg
