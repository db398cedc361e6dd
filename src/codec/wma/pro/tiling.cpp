#include "codec/wma/pro/tiling.h"

#include <algorithm>

namespace tova::wmapro {
namespace {

WmvResult<u32> read_size_index(BitReader& bits, const Layout& layout) {
  const u32 width = layout.subframe_code_bits;
  u32 index = 0;
  if (!layout.full_length_flag) {
    index = bits.read(width);
  } else if (bits.read_flag()) {
    index = 1 + bits.read(width - 1);
  }
  if (index >= layout.blocks.size()) return invalid_data("broken WMA Pro subframe length");
  return index;
}

// Blocks are coded in order of position and then of first channel, whatever order they came in.
void add_block(std::vector<Subframe>& subframes, u32 channel, u32 offset, u32 size_index) {
  const auto same = std::ranges::find_if(subframes, [&](const Subframe& subframe) {
    return subframe.offset == offset && subframe.size_index == size_index;
  });
  if (same == subframes.end()) return subframes.push_back({offset, size_index, {channel}});
  same->channels.insert(std::ranges::upper_bound(same->channels, channel), channel);
}

}  // namespace

WmvResult<std::vector<Subframe>> read_tiling(BitReader& bits, const Layout& layout) {
  const bool fixed = layout.blocks.size() == 1 || bits.read_flag();
  const auto smallest = static_cast<u32>(layout.blocks.size() - 1);
  std::vector<Subframe> subframes;
  std::vector<u32> covered(layout.channel_count);
  size_t candidates = covered.size();
  for (u32 offset = 0; offset < layout.frame_len;) {
    const bool last = offset == layout.frame_len - layout.min_subframe_len();
    const bool implied = fixed || candidates == 1 || last;
    u32 taking_part = 0;
    for (u32 channel = 0; channel < covered.size(); ++channel) {
      if (covered[channel] == offset && (implied || bits.read_flag())) taking_part |= 1U << channel;
    }
    const u32 size_index = last ? smallest : TOVA_TRY(read_size_index(bits, layout));
    if (taking_part == 0 && bits.overrun())
      return invalid_data("WMA Pro incomplete channel tiling");

    // The count of candidates starts again only when a channel that was left out is the new
    // minimum. The encoder counts in the same way, so it decides which bits are there.
    u32 next = offset + layout.blocks[size_index].len;
    for (u32 channel = 0; channel < covered.size(); ++channel) {
      if (taking_part >> channel & 1) {
        add_block(subframes, channel, offset, size_index);
        covered[channel] += layout.blocks[size_index].len;
        if (covered[channel] > layout.frame_len) {
          return invalid_data("WMA Pro channel tiling overflow");
        }
      } else if (covered[channel] <= next) {
        candidates = covered[channel] < next ? 1 : candidates + 1;
        next = covered[channel];
      }
    }
    offset = next;
  }
  std::ranges::sort(subframes, {}, [](const Subframe& subframe) {
    return std::pair(subframe.offset, subframe.channels.front());
  });
  return subframes;
}

}  // namespace tova::wmapro
