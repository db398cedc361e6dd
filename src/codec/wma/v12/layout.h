// Everything that the parameters of a WMA 1 or 2 stream fix: its coding tools, its block sizes and
// their bands. None of it is in the stream itself.
#pragma once

#include <vector>

#include "codec/asf/asf_header.h"
#include "codec/wmv_error.h"

namespace tova::wma12 {

inline constexpr size_t kMaxChannels = 2;
inline constexpr size_t kMaxFrameLen = 2048;
inline constexpr size_t kMaxBands = 25;

struct BlockLayout {
  u32 len = 0;
  u32 coef_end = 0;                 // the lines from here on are never coded
  std::vector<u32> exponent_bands;  // widths
  u32 noise_band_start = 0;
  std::vector<u32> noise_bands;  // widths of the bands that noise may stand in for
};

struct Layout {
  u32 version = 0;
  u32 channels = 0;
  bool exponent_vlc = false;  // otherwise the envelope is coded as line spectral pairs
  bool bit_reservoir = false;
  bool noise_coding = false;
  u32 frame_len_bits = 0;
  u32 frame_len = 0;
  u32 offset_field_bits = 0;
  u32 coef_start = 0;
  u32 spectral_pair = 0;            // which two of the six spectral codes are used
  std::vector<BlockLayout> blocks;  // by `bsize`: a block of size k has `frame_len >> k` lines
};

WmvResult<Layout> derive_layout(const AsfAudioStream& stream);

}  // namespace tova::wma12
