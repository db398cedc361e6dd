/*
 * Derives from a stream's header what the decoder needs to know before the first frame: frame
 * length, block sizes, band edges, field widths and choice of codes. The parameters are checked
 * first, because the divisions that follow need a nonzero rate and channel count. Bits per sample
 * then decide the spectral code pair and whether noise stands in for part of the spectrum. Last
 * come the blocks, longest first, so that a block's index is the number of times the frame length
 * has been halved; their bands depend on the version and frame length already set.
 */
#include "codec/wma/v12/layout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <optional>

#include "base/arithmetic.h"
#include "base/byte_io.h"
#include "codec/wma/wma_decoder.h"

namespace tova::wma12 {
namespace {

constexpr u8 kExponentVlc = 0x01;
constexpr u8 kBitReservoir = 0x02;
constexpr u8 kVariableBlocks = 0x04;
constexpr u16 kFlagsMeaningFixedBlocks = 0x000D;
constexpr u32 kHighestSampleRate = 50'000;
constexpr u32 kShortestBlockBits = 7;

constexpr std::array<u32, kMaxBands> kCriticalFrequencies = {
    100,  200,  300,  400,  510,  630,  770,  920,  1080, 1270,  1480,  1720, 2000,
    2320, 2700, 3150, 3700, 4400, 5300, 6400, 7700, 9500, 12000, 15500, 24500};

// Version 2 has its own exponent bands for blocks of 128, 256 and 512 lines. Zeros fill the rows.
struct ShortBlockBands {
  u32 lowest_rate;
  u8 widths[3][kMaxBands];
};

// Highest rate first, since the search takes the first row set whose lowest rate the stream
// reaches.
constexpr ShortBlockBands kShortBlockBands[] = {
    {44100,
     {{4, 4, 4, 4, 4, 8, 8, 8, 12, 16, 20, 36},
      {4, 8, 4, 8, 8, 4, 8, 8, 12, 12, 12, 24, 28, 40, 76},
      {4, 8, 8, 4, 12, 12, 8, 8, 24, 16, 20, 24, 32, 40, 60, 80, 152}}},
    {32000,
     {{4, 4, 8, 4, 4, 12, 16, 24, 20, 28, 4},
      {4, 8, 4, 4, 8, 8, 16, 20, 12, 20, 20, 28, 40, 56, 8},
      {8, 4, 8, 8, 12, 16, 20, 24, 40, 32, 32, 44, 56, 80, 112, 16}}},
    {22050,
     {{4, 8, 4, 8, 8, 12, 20, 24, 24, 16},
      {4, 8, 8, 4, 12, 12, 16, 24, 16, 20, 24, 32, 40, 36},
      {4, 4, 4, 8, 4, 4, 8, 8, 8, 8, 8, 12, 12, 16, 16, 24, 24, 32, 44, 48, 60, 84, 72}}},
};

static_assert(std::ranges::all_of(kShortBlockBands, [](const ShortBlockBands& bands) {
  int len = 64;
  return std::ranges::all_of(bands.widths, [&](const auto& row) {
    // `len` doubles before it is compared, so the three rows must add up to 128, 256 and 512.
    return std::accumulate(row, row + kMaxBands, 0) == (len *= 2);
  });
}));

u8 flags_of(ByteSpan extradata, u32 version) {
  // Extradata too short for the field counts as no flags: one block size and line spectral pairs.
  const auto flags = read_le<u16>(extradata, version == 1 ? 2 : 4).value_or(0);
  // Compared as the full 16 bits, before the cast drops the upper half. 0x000D has the
  // variable-block bit set, and clearing it leaves 0x09.
  const bool fixed = version == 2 && extradata.size() >= 8 && flags == kFlagsMeaningFixedBlocks;
  return static_cast<u8>(fixed ? flags & ~kVariableBlocks : flags);
}

u32 frame_len_bits_of(u32 sample_rate, u32 version) {
  if (sample_rate <= 16000) return 9;
  return sample_rate <= (version == 1 ? 32000 : 22050) ? 10 : 11;
}

u32 block_size_count(const AsfAudioStream& stream, u8 flags, u32 frame_len_bits) {
  if (!(flags & kVariableBlocks)) return 1;
  // Two flag bits give 0 to 3 halvings, and the bit rate per channel adds 3 or 1. The cap keeps
  // blocks at 128 or longer: with frames of 2048, 2 + 3 is cut to 4, which makes five sizes.
  const u32 halvings = (flags >> 3 & 3U) + (stream.bit_rate / stream.channels >= 32000 ? 3 : 1);
  return std::min(halvings, frame_len_bits - kShortestBlockBits) + 1;
}

u32 normalised_rate(u32 sample_rate, u32 version) {
  for (const u32 rate : {44100U, 22050U, 16000U, 11025U, 8000U}) {
    // Rounds down to a listed rate, so 48000 becomes 44100 and 32000 becomes 22050. Version 1
    // rates, and those under 8000, pass unchanged.
    if (version == 2 && sample_rate >= rate) return rate;
  }
  return sample_rate;
}

// The share of the spectrum that lies below the noise bands; nothing when there are bits enough to
// do without noise. `bps` is bits per sample, `bps1` the same with a bonus for stereo.
std::optional<float> noise_free_share(u32 rate, float bps, float bps1) {
  switch (rate) {
    case 44100: return bps1 >= 0.61F ? std::nullopt : std::optional(0.4F);
    case 22050: return bps1 >= 1.16F ? std::nullopt : std::optional(bps1 >= 0.72F ? 0.7F : 0.6F);
    case 16000: return bps > 0.5F ? 0.5F : 0.3F;
    case 11025: return 0.7F;
    case 8000: return bps > 0.75F ? std::nullopt : std::optional(bps <= 0.625F ? 0.5F : 0.65F);
    default: return bps >= 0.8F ? 0.75F : bps >= 0.6F ? 0.6F : 0.5F;
  }
}

std::vector<u32> computed_bands(u32 len, u32 rate, u32 version) {
  std::vector<u32> widths;
  u32 start = 0;
  for (const u32 frequency : kCriticalFrequencies) {
    const u32 step = version == 1 ? 1 : 4;
    // Rounds to the nearest line, or in version 2 to the nearest multiple of 4. For 100 Hz at
    // 44100 with 2048 lines, version 1 gets 9 and version 2 gets 8.
    const u32 end = std::min(len, (2 * len * frequency + step * rate / 2) / (step * rate) * step);
    // Version 1 keeps bands of width zero, and the envelope reader takes a code for them; dropping
    // them would shift the codes that follow.
    if (end > start || version == 1) widths.push_back(end - start);
    if (end == len) break;
    start = end;
  }
  return widths;
}

std::vector<u32> exponent_bands(const Layout& layout, u32 bsize, u32 rate) {
  // These blocks get no noise bands either, since those are cut from the exponent bands.
  if (layout.version == 1 && bsize > 0) return {};
  // Lengths 128, 256 and 512 give rows 0, 1 and 2. Longer blocks fall outside the table and have
  // their bands computed.
  const u32 row = layout.frame_len_bits - kShortestBlockBits - bsize;
  for (const ShortBlockBands& bands : kShortBlockBands) {
    if (layout.version == 2 && row < std::size(bands.widths) && rate >= bands.lowest_rate) {
      return {std::begin(bands.widths[row]), std::ranges::find(bands.widths[row], 0)};
    }
  }
  return computed_bands(layout.frame_len >> bsize, rate, layout.version);
}

void add_noise_bands(BlockLayout& block, float noise_freq, float rate) {
  block.noise_band_start =
      trunc_sat<u32>(static_cast<float>(2 * block.len) * noise_freq / rate + 0.5F);
  u32 position = 0;
  for (const u32 width : block.exponent_bands) {
    const u32 start = std::max(position, block.noise_band_start);
    position += width;
    const u32 end = std::min(position, block.coef_end);
    if (end > start) block.noise_bands.push_back(end - start);
  }
}

WmvResult<> check_parameters(const AsfAudioStream& stream) {
  if (stream.format_tag != kWma1FormatTag && stream.format_tag != kWma2FormatTag) {
    return unsupported("unsupported WMA format tag: 0x{:04x}", stream.format_tag);
  }
  if (stream.block_align == 0) return invalid_data("block_align is not set");
  if (stream.channels == 0 || stream.channels > kMaxChannels) {
    return unsupported("only mono/stereo supported");
  }
  if (stream.sample_rate == 0 || stream.sample_rate > kHighestSampleRate || stream.bit_rate == 0) {
    return invalid_data("invalid audio params");
  }
  return {};
}

}  // namespace

WmvResult<Layout> derive_layout(const AsfAudioStream& stream) {
  TOVA_TRY(check_parameters(stream));
  const u32 rate = stream.sample_rate;
  Layout layout{.version = stream.format_tag == kWma1FormatTag ? 1U : 2U,
                .channels = stream.channels};
  const u8 flags = flags_of(stream.extradata, layout.version);
  layout.exponent_vlc = flags & kExponentVlc;
  layout.bit_reservoir = flags & kBitReservoir;
  layout.frame_len_bits = frame_len_bits_of(rate, layout.version);
  layout.frame_len = 1U << layout.frame_len_bits;
  layout.coef_start = layout.version == 1 ? 3 : 0;

  const float bps =
      static_cast<float>(stream.bit_rate) / static_cast<float>(stream.channels * rate);
  const float bps1 = stream.channels == 2 ? bps * 1.6F : bps;
  const u32 frame_bytes = trunc_sat<u32>(static_cast<float>(layout.frame_len) * bps / 8 + 0.5F);
  // One bit more than the frame's average size in bytes needs. Stereo at 44100 Hz and 128000 bits
  // per second averages 372 bytes, which take 9 bits, so the field has 10.
  layout.offset_field_bits = static_cast<u32>(std::bit_width(std::max(frame_bytes, 1U))) + 1;
  // Takes the true sample rate, while the noise decision below uses the normalised one.
  layout.spectral_pair = rate < 32000 || bps1 >= 1.16F ? 2 : bps1 >= 0.72F ? 1 : 0;
  const auto share = noise_free_share(normalised_rate(rate, layout.version), bps, bps1);
  layout.noise_coding = share.has_value();

  for (u32 bsize = 0; bsize < block_size_count(stream, flags, layout.frame_len_bits); ++bsize) {
    BlockLayout block{.len = layout.frame_len >> bsize,
                      .coef_end = (layout.frame_len - 9 * layout.frame_len / 100) >> bsize,
                      .exponent_bands = exponent_bands(layout, bsize, rate)};
    const auto hertz = static_cast<float>(rate);
    if (share) add_noise_bands(block, hertz * 0.5F * *share, hertz);
    layout.blocks.push_back(std::move(block));
  }
  return layout;
}

}  // namespace tova::wma12
