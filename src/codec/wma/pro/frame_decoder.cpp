/*
 * Takes a frame from bits to interleaved samples. decode_frame reads the header, runs
 * decode_subframe for each block of the tiling, appends the finished samples and checks the
 * trailer. A subframe passes through channel groups, quantisation, coefficients, inverse mixing,
 * gains, inverse transform and overlap, in that order. Each channel's buffer and previous_len link
 * one block to the next and one frame to the next, so frames must be decoded in sequence.
 */
#include "codec/wma/pro/frame_decoder.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/arithmetic.h"
#include "codec/wma/mdct.h"
#include "codec/wma/pro/channel_groups.h"
#include "codec/wma/pro/coefficients.h"

namespace tova::wmapro {
namespace {

// The part of a frame that is played.
struct Trim {
  size_t begin;
  size_t end;
};

// Both cuts are optional, and the field has room for frame_len itself: 12 bits for 2048. A start
// of 100 and an end cut of 48 give 100 to 2000. Cuts that exceed the frame or cross each other
// give an empty range, not a reversed one.
Trim read_trim(BitReader& bits, u32 frame_len) {
  if (!bits.read_flag()) return {0, frame_len};
  const auto width = static_cast<unsigned>(std::bit_width(frame_len));
  const u32 start = bits.read_flag() ? bits.read(width) : 0;
  const u32 end = saturating_sub(frame_len, bits.read_flag() ? bits.read(width) : 0);
  return {std::min(start, end), end};
}

// A two-bit count of 1 to 3 stands for itself. Zero brings a four-bit width and then a count of
// that width, less one: width 5 and value 9 skip 10 bits.
WmvResult<> skip_fill_bits(BitReader& bits) {
  if (!bits.read_flag()) return {};
  u32 count = bits.read(2);
  if (count == 0) count = bits.read(bits.read(4)) + 1;
  if (count > bits.remaining()) return invalid_data("WMA Pro fill bits overflow");
  bits.skip(count);
  return {};
}

// Either extreme of the first field goes on in steps of five bits.
i64 read_quant_step(BitReader& bits) {
  // A first field of 31 followed by 31 and 4 gives 31 + 35 = 66; -32 followed by 4 gives -36. The
  // sum is 64 bits wide, so a long row of 31s cannot overflow it.
  constexpr i32 kGoesOn = 31;
  const i32 first = bits.read_signed(6);
  if (first != 31 && first != -32) return first;
  i64 extra = 0;
  i32 last = first;
  while (bits.remaining() > 5 && (last = static_cast<i32>(bits.read(5))) == kGoesOn) extra += last;
  return first + (first > 0 ? extra + last : -(extra + last));
}

// Folds the end of one block and the start of the next into each other, around `border`.
void overlap(float* border, std::span<const float> window) {
  // The window spans both sides of the border equally, and samples outside it stay as they are.
  // The loop works from the outer pair inwards and copies both samples first, since each result
  // needs both.
  float* const start = border - window.size() / 2;
  for (size_t low = 0, high = window.size() - 1; low < high; ++low, --high) {
    const float before = start[low], after = start[high];
    start[low] = before * window[high] - after * window[low];
    start[high] = before * window[low] + after * window[high];
  }
}

}  // namespace

// The zeroed buffers give the first block silence to overlap with, and previous_len starts at a
// full frame so that this block's own length sets the window.
FrameDecoder::FrameDecoder(const Layout& layout, const CodeTables& tables)
    : layout_(&layout),
      tables_(&tables),
      channels_(layout.channel_count,
                WmaProChannel{.buffer = std::vector<float>(layout.frame_len * 3 / 2),
                              .previous_len = layout.frame_len}),
      coefs_(layout.channel_count) {}

WmvResult<bool> FrameDecoder::decode_frame(BitReader& bits, std::vector<float>& samples) {
  // The declared length counts from here, its own field included.
  const size_t frame_start = bits.position();
  const u32 frame_len = layout_->frame_len;
  const u32 declared_len = layout_->has_length_prefix ? bits.read(layout_->frame_size_bits) : 0;
  const std::vector<Subframe> subframes = TOVA_TRY(read_tiling(bits, *layout_));
  const size_t count = channels_.size();
  // The second flag is present only if the first is set. Six channels then skip 144 bits.
  if (count > 1 && bits.read_flag() && bits.read_flag()) bits.skip(4 * count * count);
  if (layout_->has_frame_byte) bits.skip(8);
  const Trim trim = read_trim(bits, frame_len);

  for (WmaProChannel& channel : channels_) channel.scale_factors.start_frame();
  for (const Subframe& subframe : subframes) TOVA_TRY(decode_subframe(bits, subframe));

  // The flag is cleared once a frame has decoded all its subframes, so a frame that fails earlier
  // does not use it up.
  if (!std::exchange(drop_next_frame_, false)) append_samples(trim.begin, trim.end, samples);
  for (WmaProChannel& channel : channels_) {
    // The first frame_len samples are final by now. The half frame behind them can still change at
    // the next border, so it moves to the front, where the next frame's first block will overlap
    // it.
    std::copy_n(&channel.buffer[frame_len], frame_len / 2, channel.buffer.data());
  }
  return read_trailer(bits, frame_start, declared_len);
}

void FrameDecoder::flush(std::vector<float>& samples) const {
  const size_t half = layout_->frame_len / 2;
  append_samples(0, half, samples);
  samples.resize(samples.size() + half * channels_.size());
}

WmvResult<> FrameDecoder::decode_subframe(BitReader& bits, const Subframe& subframe) {
  const BlockLayout& block = layout_->blocks[subframe.size_index];
  TOVA_TRY(skip_fill_bits(bits));
  if (bits.read_flag()) return unsupported("WMA Pro reserved subframe bit");
  const auto groups = TOVA_TRY(read_channel_groups(bits, *layout_, block, subframe.channels));
  bool transmits = false;
  for (const u32 index : subframe.channels) {
    transmits |= channels_[index].has_coeffs = bits.read_flag();
  }

  if (transmits) {
    TOVA_TRY(read_quantisation(bits, subframe));
    for (const u32 index : subframe.channels) {
      // Channels without coefficients are cleared too, since the inverse mixing may carry lines
      // from other members into them. That is also why they are scaled and transformed below like
      // the rest.
      coefs_[index].assign(block.len, 0);
      if (!channels_[index].has_coeffs || bits.remaining() == 0) continue;
      TOVA_TRY(read_coefficients(bits, *tables_, channels_[index].num_vec_coeffs, coefs_[index]));
    }
    // The matrices apply to the quantised lines, so this has to come before each channel's own
    // gains.
    for (const WmaProChannelGroup& group : groups) inverse_channel_transform(group, block, coefs_);
  }

  // For 2048 lines and 16 bits this is 2^-9 * 2^-16 = 2^-25.
  const double scale = std::ldexp(4.0 / block.len, -static_cast<int>(layout_->bits_per_sample));
  for (const u32 index : subframe.channels) {
    WmaProChannel& channel = channels_[index];
    const auto out =
        std::span(channel.buffer).subspan(layout_->frame_len / 2 + subframe.offset, block.len);
    if (transmits) {
      TOVA_TRY(dequantise(index, block));
      Mdct::of_size(block.len).imdct_half(out, coefs_[index], scale);
    } else {
      std::ranges::fill(out, 0.0F);
    }
    // The shorter neighbour sets the window: 2048 lines after a block of 512 overlap across 256
    // samples on each side. Silent blocks take part as well, so that the block before them fades
    // out. Half a window is at most half a frame, which keeps the overlap inside the buffer.
    overlap(out.data(), Mdct::of_size(std::min(block.len, channel.previous_len)).window());
    channel.previous_len = block.len;
  }
  return {};
}

WmvResult<> FrameDecoder::read_quantisation(BitReader& bits, const Subframe& subframe) {
  const u32 len = layout_->blocks[subframe.size_index].len;
  const bool has_vector_counts = bits.read_flag();
  for (const u32 index : subframe.channels) {
    std::optional<u32>& count = channels_[index].num_vec_coeffs;
    // A count from the channel's previous subframe must not survive, as an empty one changes how
    // the vectors end.
    count.reset();
    // For 2048 lines the field has 10 bits and reaches 4 * 1023 = 4092, hence the check below. An
    // empty count passes it.
    if (has_vector_counts) count = 4 * bits.read(static_cast<unsigned>(std::bit_width(len / 4)));
    if (count > len) return invalid_data("WMA Pro num_vec_coeffs too large");
  }

  // The base is 90 for 16 bits and 135 for 24.
  const i64 step = (layout_->bits_per_sample * 90 >> 4) + read_quant_step(bits);
  const bool several = subframe.channels.size() > 1;
  const u32 modifier_bits = several ? bits.read(3) : 0;
  for (const u32 index : subframe.channels) {
    const u32 modifier = several && bits.read_flag() ? bits.read(modifier_bits) + 1 : 0;
    channels_[index].quant_level = step + modifier;
  }
  for (const u32 index : subframe.channels) {
    TOVA_TRY(channels_[index].scale_factors.read(bits, *tables_, *layout_, subframe.size_index,
                                                 subframe.offset == 0));
  }
  return {};
}

WmvResult<> FrameDecoder::dequantise(u32 index, const BlockLayout& block) {
  const WmaProChannel& channel = channels_[index];
  std::vector<float>& coefs = coefs_[index];
  for (size_t band = 0; band < block.band_count(); ++band) {
    // Levels add up in decibels; a total of 90 becomes a factor of about 31623.
    const i64 decibels = channel.quant_level + channel.scale_factors.level(band);
    const float factor = std::pow(10.0F, static_cast<float>(decibels) / 20);
    for (u32 i = block.band_offsets[band]; i < block.band_offsets[band + 1]; ++i)
      coefs[i] *= factor;
  }
  if (index == layout_->low_freq_channel) {
    std::fill(coefs.begin() + block.low_freq_cutoff, coefs.end(), 0.0F);
  }
  return check_spectrum_range(coefs);
}

void FrameDecoder::append_samples(size_t begin, size_t end, std::vector<float>& samples) const {
  for (size_t i = begin; i < end; ++i) {
    for (const WmaProChannel& channel : channels_) samples.push_back(channel.buffer[i]);
  }
}

// Zeros pad the frame, a 1 closes the padding, and the flag follows.
WmvResult<bool> FrameDecoder::read_trailer(BitReader& bits, size_t frame_start,
                                           u32 declared_len) const {
  if (layout_->has_length_prefix) {
    const size_t consumed = bits.position() - frame_start;
    // The two bits still to come are the closing 1 and the flag, so a declared 5000 needs 4998
    // consumed.
    if (declared_len != consumed + 2) {
      return invalid_data("WMA Pro frame length mismatch: declared={}, consumed={}", declared_len,
                          consumed);
    }
    bits.skip(1);
  } else {
    while (!bits.read_flag() && !bits.overrun()) {
    }
  }
  return bits.read_flag();
}

}  // namespace tova::wmapro
