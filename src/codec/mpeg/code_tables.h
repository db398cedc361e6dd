// The lookup tables of the code lists, built on first use and shared by all decoders.
#pragma once

#include <array>

#include "codec/mpeg/code_lists.h"

namespace tova::mpeg {

// What a read is told to give for bits that begin no codeword.
inline constexpr i32 kNoCode = -1;

struct CodeTables {
  PrefixCode address;
  std::array<PrefixCode, 3> macroblock_type;  // I, P, B
  PrefixCode pattern;
  PrefixCode motion;
  std::array<PrefixCode, 2> dc_size;  // luma, chroma
  std::array<PrefixCode, 2> coefficients;
};

const CodeTables& code_tables();

}  // namespace tova::mpeg
