/*
 * Decodes a frame block by block into each channel's synthesis buffer, which is two frames long.
 * For a block it reads the sizes, the coded flags, the gain, the noise bands, the envelopes and
 * the coefficients, in that order, then builds the spectra, undoes mid/side coding, transforms and
 * overlaps. When the blocks have filled the frame, the first half of the buffer is finished and is
 * appended to the output; the second half moves down to be overlapped by the next frame. Block
 * sizes and envelopes also carry over, so frames must be decoded in order.
 */
#include "codec/wma/v12/frame_decoder.h"

#include <algorithm>
#include <bit>

#include "codec/wma/mdct.h"

namespace tova::wma12 {
namespace {

constexpr double kTransformScale = 1.0 / 32768;
constexpr unsigned kGainBits = 7;
constexpr i32 kGainGoesOn = 127;
constexpr i32 kFirstNoiseGainBias = 19;

constexpr std::string_view kSpectralNames[3][2] = {
    {"WMA low-rate spectral", "WMA low-rate side spectral"},
    {"WMA mid-rate spectral", "WMA mid-rate side spectral"},
    {"WMA high-rate spectral", "WMA high-rate side spectral"}};

WmvResult<i32> read_total_gain(BitReader& bits) {
  i32 total = 1;
  // A step of 127 says that another follows: 127 and then 5 give 1 + 127 + 5 = 133. The check on
  // the remaining bits ends the loop when the data does.
  for (i32 step = kGainGoesOn; step == kGainGoesOn; total += step) {
    if (bits.remaining() < kGainBits) return invalid_data("total_gain overread");
    step = static_cast<i32>(bits.read(kGainBits));
  }
  return total;
}

unsigned escape_level_bits(i32 gain) {
  return gain < 15 ? 13 : gain < 32 ? 12 : gain < 40 ? 11 : gain < 45 ? 10 : 9;
}

// The window's slope is centred in each half of a block, and flat on either side of that.
void overlap_rising(std::span<const float> in, std::span<const float> slope, std::span<float> out) {
  const size_t flat = (in.size() - slope.size()) / 2;
  for (size_t i = 0; i < slope.size(); ++i) out[flat + i] += in[flat + i] * slope[i];
  // Copied, not added: this stretch lies past the end of what a shorter predecessor wrote, so the
  // buffer may still hold old samples. With a 2048 block after one of 512, 768 samples are left
  // alone, 512 blended and 768 copied.
  std::ranges::copy(in.last(flat), out.last(flat).begin());
}

void store_falling(std::span<const float> in, std::span<const float> slope, std::span<float> out) {
  const size_t flat = (in.size() - slope.size()) / 2;
  std::ranges::copy(in.first(flat), out.begin());
  for (size_t i = 0; i < slope.size(); ++i) {
    // The slope is read backwards. The product is stored, not added, as the base to which the next
    // block's rising half is added.
    out[flat + i] = in[flat + i] * slope[slope.size() - 1 - i];
  }
  std::ranges::fill(out.last(flat), 0.0F);
}

}  // namespace

FrameDecoder::FrameDecoder(const Layout& layout, const CodeTables& tables)
    : layout_(layout),
      tables_(tables),
      envelope_reader_(layout, tables.exponent),
      spectrum_builder_(layout),
      channels_(layout.channels) {}

WmvResult<> FrameDecoder::decode_frame(BitReader& bits, std::vector<float>& samples) {
  // block() is evaluated after the body has read the new size, so the position advances by the
  // block just decoded.
  for (u32 block_pos = 0; block_pos < layout_.frame_len; block_pos += block().len) {
    TOVA_TRY(decode_block(bits, block_pos));
  }
  append_synthesis(samples);
  for (Channel& channel : channels_) {
    std::copy_n(&channel.synthesis[layout_.frame_len], layout_.frame_len, channel.synthesis.data());
  }
  return {};
}

void FrameDecoder::append_synthesis(std::vector<float>& samples) const {
  const size_t stride = channels_.size();
  size_t first = samples.size();
  samples.resize(first + layout_.frame_len * stride);
  for (const Channel& channel : channels_) {
    for (size_t i = 0; i < layout_.frame_len; ++i)
      samples[first + i * stride] = channel.synthesis[i];
    ++first;
  }
}

void FrameDecoder::forget_overlap_and_envelopes() {
  for (Channel& channel : channels_) {
    channel.synthesis.fill(0);
    channel.envelope.ready = false;
  }
}

WmvResult<> FrameDecoder::decode_block(BitReader& bits, u32 block_pos) {
  if (layout_.blocks.size() > 1) TOVA_TRY(read_block_sizes(bits));
  // Guards the writes in window_block, which rely on the block ending inside the frame. It also
  // makes the loop in decode_frame stop exactly at the frame's end.
  if (block_pos + block().len > layout_.frame_len) {
    const u32 top = layout_.frame_len_bits;
    return invalid_data(
        "frame_len overflow: block_pos={} block_len={} frame_len={} prev_bits={} block_bits={} "
        "next_bits={}",
        block_pos, block().len, layout_.frame_len, top - prev_bsize_, top - bsize_,
        top - next_bsize_);
  }
  mid_side_ = channels_.size() == 2 && bits.read_flag();
  for (Channel& channel : channels_) channel.coded = bits.read_flag();
  if (std::ranges::any_of(channels_, &Channel::coded)) TOVA_TRY(read_spectra(bits));
  // Runs even when no channel is coded, because the previous block's falling half still has to be
  // completed.
  window_block(block_pos);
  return {};
}

WmvResult<> FrameDecoder::read_block_sizes(BitReader& bits) {
  const auto read_size = [&](std::string_view field) -> WmvResult<u32> {
    // Five sizes take three bits, so the values 5 to 7 can occur and must be refused.
    const u32 bsize = bits.read(static_cast<unsigned>(std::bit_width(layout_.blocks.size() - 1)));
    if (bsize >= layout_.blocks.size()) return invalid_data("{} out of range", field);
    return bsize;
  };
  if (std::exchange(reset_block_lens_, false)) {
    prev_bsize_ = TOVA_TRY(read_size("prev_block_len_bits"));
    bsize_ = TOVA_TRY(read_size("block_len_bits"));
  } else {
    // Without a reset the sizes move along by one, and the stream supplies just the next one.
    prev_bsize_ = std::exchange(bsize_, next_bsize_);
  }
  next_bsize_ = TOVA_TRY(read_size("next_block_len_bits"));
  return {};
}

WmvResult<> FrameDecoder::read_spectra(BitReader& bits) {
  const i32 total_gain = TOVA_TRY(read_total_gain(bits));
  for (Channel& channel : channels_) channel.coef_count = block().coef_end - layout_.coef_start;
  if (layout_.noise_coding) TOVA_TRY(read_noise_bands(bits));
  TOVA_TRY(read_envelopes(bits));
  for (size_t index = 0; index < channels_.size(); ++index) {
    Channel& channel = channels_[index];
    if (channel.coded) TOVA_TRY(read_coefs(bits, mid_side_ ? index : 0, total_gain, channel));
    // Applies to an uncoded channel too.
    if (layout_.version == 1 && channels_.size() == 2) bits.align_to_byte();
  }
  for (Channel& channel : channels_) {
    if (!channel.coded) continue;
    const auto spectrum = std::span(channel.spectrum).first(block().len);
    spectrum_builder_.build(channel, bsize_, total_gain, spectrum);
    TOVA_TRY(check_spectrum_range(spectrum));
  }
  // Without a coded side there is nothing to add or subtract; window_block then gives both
  // channels the same signal.
  if (mid_side_ && channels_[1].coded) undo_mid_side();
  return {};
}

WmvResult<> FrameDecoder::read_noise_bands(BitReader& bits) {
  TOVA_TRY(tables_.noise_gain.require("WMA noise gain"));
  const std::vector<u32>& widths = block().noise_bands;
  for (Channel& channel : channels_) {
    // Clears the last block's gains for uncoded channels as well; otherwise the loop below would
    // read gains that are not in the stream.
    channel.noise_band_gain.fill(std::nullopt);
    for (size_t band = 0; channel.coded && band < widths.size(); ++band) {
      if (!bits.read_flag()) continue;
      // Merely marks the band as noise. The flags of both channels precede the first gain, so the
      // value has to wait for the second loop. The band has no coefficients, which is why the
      // count shrinks.
      channel.noise_band_gain[band] = 0;
      channel.coef_count -= widths[band];
    }
  }
  for (Channel& channel : channels_) {
    std::optional<i32> last;
    for (std::optional<i32>& gain : channel.noise_band_gain) {
      if (!gain) continue;
      // A channel's first gain is absolute, from -19 to 108; later ones are steps from the noise
      // band before, skipping bands that are not noise.
      gain = last = last ? *last + tables_.noise_gain.read(bits)
                         : static_cast<i32>(bits.read(kGainBits)) - kFirstNoiseGainBias;
    }
  }
  return {};
}

WmvResult<> FrameDecoder::read_envelopes(BitReader& bits) {
  // The longest block brings envelopes without a flag. For shorter ones a single flag serves all
  // coded channels, and 0 keeps the envelopes in force.
  const bool fresh = bsize_ == 0 || bits.read_flag();
  for (Channel& channel : channels_) {
    if (!channel.coded) continue;
    if (fresh) TOVA_TRY(envelope_reader_.read(bits, bsize_, channel.envelope));
    if (!channel.envelope.ready) return invalid_data("exponents not initialized");
  }
  return {};
}

WmvResult<> FrameDecoder::read_coefs(BitReader& bits, size_t table, i32 total_gain,
                                     Channel& channel) const {
  const SpectralCode& code = tables_.spectral[layout_.spectral_pair][table];
  TOVA_TRY(code.vlc.require(kSpectralNames[layout_.spectral_pair][table]));
  const u32 len = block().len;
  std::fill_n(channel.raw_coefs.data(), len, 0.0F);
  u32 offset = 0;
  for (; offset < channel.coef_count; ++offset) {
    const i32 symbol = code.vlc.read(bits);
    // The end symbol is needed only when the coefficients stop short; a full count ends the loop
    // without one.
    if (symbol == kEndSymbol) break;
    RunLevel pair;
    if (symbol > kEndSymbol) {
      pair = code.run_levels[static_cast<size_t>(symbol)];
    } else {
      pair.level = bits.read(escape_level_bits(total_gain));
      pair.run = bits.read(layout_.frame_len_bits);
    }
    offset += pair.run;
    channel.raw_coefs[offset & (len - 1)] = read_sign(bits, pair.level);
  }
  if (offset > channel.coef_count) return invalid_data("overflow in spectral RLE");
  return {};
}

void FrameDecoder::undo_mid_side() {
  auto& mid = channels_[0].spectrum;
  auto& side = channels_[1].spectrum;
  // An uncoded mid still holds an older block's spectrum, so it is zeroed. Marking it coded makes
  // window_block transform the left channel now made from the side.
  if (!std::exchange(channels_[0].coded, true)) mid.fill(0);
  for (size_t i = 0, len = block().len; i < len; ++i) {
    const float left = mid[i] + side[i];
    side[i] = mid[i] - side[i];
    mid[i] = left;
  }
}

void FrameDecoder::window_block(u32 block_pos) {
  const size_t len = block().len;
  const auto slope_towards = [&](u32 neighbour_bsize) {
    // The larger index is the shorter block: with frames of 2048, sizes 1 and 3 give a slope of
    // 256.
    return Mdct::of_size(layout_.frame_len >> std::max(bsize_, neighbour_bsize)).window();
  };
  const auto in = std::span(imdct_out_).first(2 * len);
  for (Channel& channel : channels_) {
    // Without a side, the second channel repeats the first, which is still in `in`.
    const bool repeats_first = mid_side_ && &channel == &channels_[1];
    if (channel.coded) {
      Mdct::of_size(len).imdct(in, channel.spectrum, kTransformScale);
    } else if (!repeats_first) {
      std::ranges::fill(in, 0.0F);
    }
    // Centres the block's double-length window on its place, half a frame late. A block of 512 at
    // position 0 of a 2048 frame covers 768 to 1791.
    const size_t start = (layout_.frame_len - len) / 2 + block_pos;
    const auto out = std::span(channel.synthesis).subspan(start, 2 * len);
    overlap_rising(in.first(len), slope_towards(prev_bsize_), out.first(len));
    store_falling(in.last(len), slope_towards(next_bsize_), out.last(len));
  }
}

}  // namespace tova::wma12
