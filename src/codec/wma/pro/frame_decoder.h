// Decodes WMA Pro frames. The samples run half a frame behind what is coded, since the end of the
// last block waits to be overlapped. A copy of the decoder is a snapshot of all its state.
#pragma once

#include <vector>

#include "codec/wma/pro/code_tables.h"
#include "codec/wma/pro/scale_factors.h"
#include "codec/wma/pro/tiling.h"

namespace tova::wmapro {

class FrameDecoder {
 public:
  // Both must outlive the decoder.
  FrameDecoder(const Layout& layout, const CodeTables& tables);

  // Appends one frame, interleaved, and says whether more follow it. The size of `bits` is the
  // frame's budget. An error rolls nothing back.
  WmvResult<bool> decode_frame(BitReader& bits, std::vector<float>& samples);

  // Appends a last frame: the half that waits to be overlapped, and then silence.
  void flush(std::vector<float>& samples) const;

 private:
  struct WmaProChannel {
    std::vector<float> buffer;  // half a frame carried over, then this frame's blocks
    u32 previous_len = 0;
    bool has_coeffs = false;
    std::optional<u32> num_vec_coeffs;
    i64 quant_level = 0;
    ScaleFactors scale_factors;
  };

  WmvResult<> decode_subframe(BitReader& bits, const Subframe& subframe);
  WmvResult<> read_quantisation(BitReader& bits, const Subframe& subframe);
  WmvResult<> dequantise(u32 index, const BlockLayout& block);
  void append_samples(size_t begin, size_t end, std::vector<float>& samples) const;
  WmvResult<bool> read_trailer(BitReader& bits, size_t frame_start, u32 declared_len) const;

  const Layout* layout_;
  const CodeTables* tables_;
  std::vector<WmaProChannel> channels_;
  std::vector<std::vector<float>> coefs_;  // by channel
  bool drop_next_frame_ = true;            // the first only primes the overlap
};

}  // namespace tova::wmapro
