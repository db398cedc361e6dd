/*
 * Derives from the stream header all the sizes that the other stages rely on. derive_layout
 * validates the header, then fixes the channels, the frame length and finally a BlockLayout for
 * each block size, as each step builds on the one before. The extradata gives the sample depth,
 * the channel mask and a flag byte. Bad parameters are refused here, ahead of any division by the
 * rate or choice of a transform size.
 */
#include "codec/wma/pro/layout.h"

#include <algorithm>
#include <array>
#include <bit>

#include "base/byte_io.h"
#include "codec/wma/mdct.h"
#include "codec/wma/wma_decoder.h"

namespace tova::wmapro {
namespace {

constexpr size_t kExtradataSize = 18;
constexpr size_t kChannelMaskOffset = 2;
constexpr size_t kFlagsOffset = 14;
constexpr u32 kLowFreqSpeaker = 0x08;
constexpr u8 kLengthPrefix = 0x40;
constexpr u8 kFrameByte = 0x80;

// Upper band edges in hertz, ascending. There are kMaxBands of them and each adds at most one
// band, so per-band arrays of that size suffice.
constexpr std::array<u64, kMaxBands> kBandEdges = {
    100,  200,  300,  400,  510,  630,  770,  920,  1080,  1270,  1480,  1720,  2000,  2320,
    2700, 3150, 3700, 4400, 5300, 6400, 7700, 9500, 12000, 15500, 20675, 28575, 41375, 63875};

// A mask, if present, overrides the stream's count but may not exceed it. Channels follow the
// order of the mask bits, so the low-frequency channel's index is the number of bits set below its
// own: mask 0x3F gives six channels and index 3.
WmvResult<> set_channels(Layout& layout, u32 stream_channels, u32 mask) {
  layout.channel_count = mask == 0 ? stream_channels : static_cast<u32>(std::popcount(mask));
  if (layout.channel_count == 0 || layout.channel_count > kMaxChannels ||
      layout.channel_count > stream_channels) {
    return unsupported("WMA Pro channel layout: stream={}, mask=0x{:08x}", stream_channels, mask);
  }
  if (mask & kLowFreqSpeaker) layout.low_freq_channel = std::popcount(mask & (kLowFreqSpeaker - 1));
  return {};
}

// At 44100 Hz the base is 11 bits, or 2048 samples, and the flags can make that 4096, 1024 or 512.
WmvResult<u32> frame_len_of(u32 rate, u8 flags) {
  constexpr int kAdjustments[] = {0, 1, -1, -2};
  const int base = 9 + (rate > 16000) + (rate > 22050) + (rate > 48000) + (rate > 96000);
  const int bits = base + kAdjustments[flags >> 1 & 3];
  if (1U << bits > Mdct::kLargestSize) return unsupported("WMA Pro {}-bit frame size", bits);
  return 1U << bits;
}

WmvResult<BlockLayout> block_of(u32 len, u64 rate) {
  BlockLayout block{.len = len, .band_offsets = {0}};
  for (const u64 edge : kBandEdges) {
    const u64 offset = std::min<u64>((2 * len * edge / rate + 2) / 4 * 4, len);
    if (offset > block.band_offsets.back()) block.band_offsets.push_back(static_cast<u32>(offset));
  }
  if (block.band_count() == 0) return invalid_data("WMA Pro scale-factor bands invalid");
  // The last band is stretched to the end of the block when the highest edge falls short of it.
  // The check above must come first, or this would overwrite the opening 0.
  block.band_offsets.back() = len;
  block.low_freq_cutoff =
      static_cast<u32>(std::clamp<u64>((440 * len + 3 * (rate / 2) - 1) / rate, 4, len));
  return block;
}

std::vector<u8> map_bands(const BlockLayout& from, const BlockLayout& to, u32 frame_len) {
  std::vector<u8> map;
  u8 target = 0;
  for (size_t band = 0; band < from.band_count(); ++band) {
    const u32 middle =
        (from.band_offsets[band] + from.band_offsets[band + 1] - 1) * (frame_len / from.len) / 2;
    while (to.band_offsets[target + 1U] * (frame_len / to.len) < middle) ++target;
    map.push_back(target);
  }
  return map;
}

WmvResult<> set_blocks(Layout& layout, u32 halvings, u32 rate) {
  if (halvings > 5) return invalid_data("WMA Pro too many subframes");
  // With 2048 samples, five halvings just reach the smallest transform of 64.
  if (layout.frame_len >> halvings < Mdct::kSmallestSize) {
    return invalid_data("WMA Pro subframe too small");
  }
  layout.full_length_flag = halvings == 2 || halvings == 4;
  layout.subframe_code_bits = static_cast<u32>(std::bit_width(std::max(halvings, 1U)));
  for (u32 size = 0; size <= halvings; ++size) {
    layout.blocks.push_back(TOVA_TRY(block_of(layout.frame_len >> size, rate)));
  }
  // A map needs the offsets of both sizes, so this waits until all blocks exist.
  for (BlockLayout& from : layout.blocks) {
    for (const BlockLayout& to : layout.blocks) {
      from.band_map.push_back(map_bands(from, to, layout.frame_len));
    }
  }
  return {};
}

}  // namespace

WmvResult<Layout> derive_layout(const AsfAudioStream& stream) {
  const Bytes& extradata = stream.extradata;
  if (stream.format_tag != kWmaProFormatTag) {
    return unsupported("WMA Pro decoder requires format tag 0x0162, got 0x{:04x}",
                       stream.format_tag);
  }
  if (stream.block_align == 0) return invalid_data("WMA Pro block_align is zero");
  if (extradata.size() < kExtradataSize) {
    return invalid_data("WMA Pro extradata too short: {} < 18", extradata.size());
  }
  if (stream.sample_rate == 0) return invalid_data("invalid audio params");

  Layout layout{.bits_per_sample = load_le<u16>(extradata.data())};
  if (layout.bits_per_sample == 0 || layout.bits_per_sample > 32) {
    return unsupported("WMA Pro bits per sample {}", layout.bits_per_sample);
  }
  TOVA_TRY(set_channels(layout, stream.channels, load_le<u32>(&extradata[kChannelMaskOffset])));
  const u8 flags = extradata[kFlagsOffset];
  layout.frame_len = TOVA_TRY(frame_len_of(stream.sample_rate, flags));
  TOVA_TRY(set_blocks(layout, flags >> 3 & 7, stream.sample_rate));
  layout.has_length_prefix = flags & kLengthPrefix;
  layout.has_frame_byte = flags & kFrameByte;
  // Equals the bit width of the packet size in bits: 1000 bytes give 10 + 3 = 13, enough for 8000.
  layout.frame_size_bits = static_cast<u32>(std::bit_width(u32{stream.block_align})) + 3;
  return layout;
}

}  // namespace tova::wmapro
