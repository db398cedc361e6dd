// Decodes WMA 1 and 2 frames. A frame is a run of blocks whose lengths fill it exactly; each block
// is transformed on its own and overlaps its neighbours by the shorter of their lengths.
#pragma once

#include <array>
#include <vector>

#include "codec/wma/v12/code_tables.h"
#include "codec/wma/v12/spectrum.h"

namespace tova::wma12 {

class FrameDecoder {
 public:
  // Both must outlive the decoder.
  FrameDecoder(const Layout& layout, const CodeTables& tables);

  // Appends one frame, interleaved. An error rolls nothing back.
  WmvResult<> decode_frame(BitReader& bits, std::vector<float>& samples);

  // Appends the frame's worth that is finished or, between frames, waits to be overlapped.
  void append_synthesis(std::vector<float>& samples) const;

  // The first block that begins in a superframe states its own size and its predecessor's.
  void reset_block_lens() { reset_block_lens_ = true; }

  // After a frame is lost, the next one must not overlap what came before it, nor reuse envelopes
  // that may be half read: a loud tail would otherwise spill into one channel.
  void forget_overlap_and_envelopes();

 private:
  struct Channel : ChannelCoding {
    std::array<float, kMaxFrameLen> spectrum{};
    std::array<float, 2 * kMaxFrameLen> synthesis{};
  };

  WmvResult<> decode_block(BitReader& bits, u32 block_pos);
  WmvResult<> read_block_sizes(BitReader& bits);
  WmvResult<> read_spectra(BitReader& bits);
  WmvResult<> read_noise_bands(BitReader& bits);
  WmvResult<> read_envelopes(BitReader& bits);
  WmvResult<> read_coefs(BitReader& bits, size_t table, i32 total_gain, Channel& channel) const;
  void undo_mid_side();
  void window_block(u32 block_pos);

  const BlockLayout& block() const { return layout_.blocks[bsize_]; }

  const Layout& layout_;
  const CodeTables& tables_;
  EnvelopeReader envelope_reader_;
  SpectrumBuilder spectrum_builder_;
  std::vector<Channel> channels_;
  std::array<float, 2 * kMaxFrameLen> imdct_out_{};
  u32 prev_bsize_ = 0;
  u32 bsize_ = 0;
  u32 next_bsize_ = 0;
  bool reset_block_lens_ = true;
  bool mid_side_ = false;
};

}  // namespace tova::wma12
