// Reads and dequantises the coefficients of one block after another.
#pragma once

#include "codec/mpeg/code_tables.h"
#include "codec/mpeg/headers.h"
#include "codec/mpeg/idct.h"

namespace tova::mpeg {

// The next bits of the stream, read ahead into a register for one block after another: their codes
// are short, and going to the stream for each would cost more than they do. The stream stays `used`
// bits behind where reading has come.
struct Lookahead {
  explicit Lookahead(const BitReader& bits) : window(bits.window()) {}

  u64 window;
  unsigned used = 0;
};

class BlockReader {
 public:
  // The headers stay as they are while it reads.
  explicit BlockReader(const Headers& headers);

  // Gives the new scale, which no valid stream makes 0.
  i32 read_quantiser_scale(BitReader& bits);

  void reset_dc_predictors() { dc_.fill(128 << headers_.picture.intra_dc_precision); }

  // `block` must be all zeros.
  Mpeg2Result<> read_intra(BitReader& bits, size_t plane, Coefficients& block);
  Mpeg2Result<> read_non_intra(BitReader& bits, Lookahead& ahead, size_t plane,
                               Coefficients& block) const {
    return headers_.sequence.mpeg2 ? read_coefficients<true, false>(bits, ahead, plane, block)
                                   : read_coefficients<false, false>(bits, ahead, 0, block);
  }

 private:
  // The codes and weights of intra or of other blocks.
  struct Kind {
    const PrefixCode* codes;
    const ShortCodes* shorts;
    const std::array<BlockTable, 2>* matrices;  // luma, chroma
  };

  template <bool Mpeg2, bool Intra>
  Mpeg2Result<> read_coefficients(BitReader& bits, Lookahead& ahead, size_t plane,
                                  Coefficients& block) const;

  const Headers& headers_;
  const CodeTables& codes_ = code_tables();
  const BlockTable& scan_;
  std::array<Kind, 2> kinds_;  // other, intra
  i32 scale_ = 0;
  std::array<i32, 3> dc_{};
};

}  // namespace tova::mpeg
