// One flag for each macroblock, coded together in the picture header.
#pragma once

#include <optional>

#include "codec/wmv/block_grid.h"
#include "codec/wmv/vc1/syntax_reader.h"

namespace tova::wmv::vc1 {

struct Bitplane {
  Bytes flags;       // row by row; empty when raw, or not sent at all
  bool raw = false;  // each macroblock brings its own flag

  bool flag_of(int macroblock, SyntaxReader& in, Element element) const {
    return raw ? in.read_flag(element) : !flags.empty() && flags[macroblock] != 0;
  }
};

// Nothing when the data ends or a code is invalid.
std::optional<Bitplane> read_bitplane(BitReader& bits, GridSize size);

}  // namespace tova::wmv::vc1
