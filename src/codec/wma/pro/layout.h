// Everything that the parameters of a WMA Pro stream fix: its fields, block sizes and bands.
#pragma once

#include <optional>
#include <vector>

#include "codec/asf/asf_header.h"
#include "codec/wmv_error.h"

namespace tova::wmapro {

inline constexpr size_t kMaxChannels = 8;
inline constexpr size_t kMaxBands = 28;

struct BlockLayout {
  u32 len = 0;
  std::vector<u32> band_offsets;  // the last is `len`
  u32 low_freq_cutoff = 0;
  // [size index][band]: the band of that other block size which holds the middle of this band.
  std::vector<std::vector<u8>> band_map;

  size_t band_count() const { return band_offsets.size() - 1; }
};

struct Layout {
  u32 channel_count = 0;
  std::optional<u32> low_freq_channel;
  u32 bits_per_sample = 0;
  u32 frame_len = 0;
  u32 frame_size_bits = 0;
  u32 subframe_code_bits = 0;
  bool full_length_flag = false;
  bool has_length_prefix = false;
  bool has_frame_byte = false;
  std::vector<BlockLayout> blocks;  // by size index: size i has `frame_len >> i` lines

  u32 min_subframe_len() const { return blocks.back().len; }
};

WmvResult<Layout> derive_layout(const AsfAudioStream& stream);

}  // namespace tova::wmapro
