// A channel's spectral envelope: one factor per line (the "exponents"), coded band by band or as
// line spectral pairs. It stays in force, for blocks of any size, until the next is read.
#pragma once

#include <array>
#include <span>

#include "codec/wma/v12/layout.h"
#include "codec/wma/wma_vlc.h"

namespace tova::wma12 {

struct Envelope {
  std::array<float, kMaxFrameLen> exponents{};
  float max = 1;
  u32 bsize = 0;  // of the block that brought it
  bool ready = false;
};

class EnvelopeReader {
 public:
  // Both must outlive the reader.
  EnvelopeReader(const Layout& layout, const WmaVlc& exponent_code);

  WmvResult<> read(BitReader& bits, u32 bsize, Envelope& envelope) const;

 private:
  // Both give the largest value.
  WmvResult<float> read_bands(BitReader& bits, u32 bsize, std::span<float> exponents) const;
  float read_line_spectral_pairs(BitReader& bits, std::span<float> exponents) const;

  const Layout& layout_;
  const WmaVlc& exponent_code_;
  std::vector<float> lsp_cos_;
};

}  // namespace tova::wma12
