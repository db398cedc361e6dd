// How a WMA Pro frame is cut up. Each channel has its own run of block lengths; the channels whose
// blocks begin and end together are coded together, as one subframe.
#pragma once

#include <vector>

#include "base/bit_reader.h"
#include "codec/wma/pro/layout.h"

namespace tova::wmapro {

struct Subframe {
  u32 offset = 0;
  u32 size_index = 0;
  std::vector<u32> channels;

  bool operator==(const Subframe&) const = default;
};

// The frame's subframes in the order in which they are coded. They cover every channel exactly.
WmvResult<std::vector<Subframe>> read_tiling(BitReader& bits, const Layout& layout);

}  // namespace tova::wmapro
