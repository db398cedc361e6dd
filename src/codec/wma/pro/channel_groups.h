// The channels of a WMA Pro subframe are decorrelated in groups, each by a matrix of its own.
#pragma once

#include <array>
#include <bitset>
#include <span>
#include <vector>

#include "base/bit_reader.h"
#include "codec/wma/pro/layout.h"

namespace tova::wmapro {

struct WmaProChannelGroup {
  std::vector<u32> members;
  std::vector<float> matrix;  // row by row; a row is one output channel
  std::bitset<kMaxBands> band_active;
};

// Only the groups that have a transform.
WmvResult<std::vector<WmaProChannelGroup>> read_channel_groups(BitReader& bits,
                                                               const Layout& layout,
                                                               const BlockLayout& block,
                                                               std::vector<u32> ungrouped);

// `coefs` holds the lines of every channel of the stream.
void inverse_channel_transform(const WmaProChannelGroup& group, const BlockLayout& block,
                               std::span<std::vector<float>> coefs);

}  // namespace tova::wmapro
