// Reads and dequantises the coefficients of one block after another.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <utility>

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

  // The codes, weights and scale that blocks of one kind are read with. A loop over blocks holds a
  // copy of its own: read through the reader, they would be loaded again after each transform
  // between the blocks, as the compiler cannot tell that a transform leaves the reader alone.
  struct Reading {
    const PrefixCode* codes;
    const ShortCodes* shorts;
    const std::array<BlockTable, 2>* matrices;  // luma, chroma
    const BlockTable* scan;
    i32 scale;
  };

  // Of blocks other than intra, until the scale changes.
  Reading non_intra_reading() const { return reading_of(kinds_[0]); }

  // `block` must be all zeros.
  Mpeg2Result<> read_intra(BitReader& bits, size_t plane, Coefficients& block);
  template <bool Mpeg2>
  [[gnu::always_inline]] static Mpeg2Result<> read_non_intra(const Reading& reading,
                                                             BitReader& bits, Lookahead& ahead,
                                                             size_t plane, Coefficients& block) {
    return read_coefficients<Mpeg2, false>(reading, bits, ahead, Mpeg2 ? plane : 0, block);
  }

 private:
  // The codes and weights of intra or of other blocks.
  struct Kind {
    const PrefixCode* codes;
    const ShortCodes* shorts;
    const std::array<BlockTable, 2>* matrices;  // luma, chroma
  };

  Reading reading_of(const Kind& kind) const {
    return {kind.codes, kind.shorts, kind.matrices, &scan_, scale_};
  }

  template <bool Mpeg2, bool Intra>
  [[gnu::always_inline]] static Mpeg2Result<> read_coefficients(const Reading& reading,
                                                                BitReader& bits, Lookahead& ahead,
                                                                size_t plane, Coefficients& block);

  const Headers& headers_;
  const CodeTables& codes_ = code_tables();
  const BlockTable& scan_;
  std::array<Kind, 2> kinds_;  // other, intra
  i32 scale_ = 0;
  std::array<i32, 3> dc_{};
};

// The reading of a block's coefficients lies here so that the slice takes it into its loop over
// the blocks, without a call for each.
namespace block_reading {

inline i16 clamp_coefficient(i64 value) {
  return static_cast<i16>(std::clamp<i64>(value, -2048, 2047));
}

template <bool Mpeg2>
i32 read_escaped_level(BitReader& bits) {
  if (Mpeg2) return bits.read_signed(12);
  const i32 level = bits.read_signed(8);
  if (level != 0 && level != -128) return level;
  return static_cast<i32>(bits.read(8)) + 2 * level;
}

template <bool Mpeg2, bool Intra>
i16 dequantise(i32 magnitude, bool negative, i32 step) {
  i32 value = Intra ? magnitude * step >> 4 : (2 * magnitude + 1) * step >> 5;
  if (!Mpeg2) value = (value - 1) | 1;
  // The value is at least -1 here, so only its top needs clamping, to 2048 where it turns negative.
  value = std::min(value, 2047 + i32{negative});
  const i32 sign = -i32{negative};  // signs are random, so a branch would often guess wrong
  return static_cast<i16>((value ^ sign) - sign);
}

}  // namespace block_reading

template <bool Mpeg2, bool Intra>
inline Mpeg2Result<> BlockReader::read_coefficients(const Reading& reading, BitReader& bits,
                                                    Lookahead& ahead, size_t plane,
                                                    Coefficients& block) {
  const BlockTable& scan = *reading.scan;
  const i32 scale = reading.scale;
  const BlockTable& matrix = (*reading.matrices)[plane != 0];
  u64 window = ahead.window;  // in a register while the block is read
  unsigned used = ahead.used;
  // Keeps room in the window for the longest short code, or a first coefficient.
  const auto move_on = [&] {
    if (used > 57 - kShortCodeBits) {
      bits.skip(std::exchange(used, 0));
      window = bits.window();
    }
  };
  move_on();
  size_t index = Intra ? 1 : 0;
  // A block cannot end before it began, so there the short code stands for a level of 1.
  if (!Intra && window >> 63) {
    block[index++] =
        block_reading::dequantise<Mpeg2, false>(1, (window >> 62 & 1) != 0, scale * matrix[0]);
    window <<= 2;
    used += 2;
  }
  i32 sum = block[0];
  while (true) {
    move_on();
    const ShortCode& code = (*reading.shorts)[window >> (64 - kShortCodeBits)];
    i32 magnitude = code.level;
    bool negative = code.negative;
    if (code.level != 0) [[likely]] {
      index += code.run;
      window <<= code.length;
      used += code.length;
    } else if (code.length != 0) {  // the end of the block
      window <<= code.length;
      used += code.length;
      break;
    } else {
      bits.skip(std::exchange(used, 0));
      const i32 symbol = reading.codes->read_or(bits, kNoCode);
      magnitude = symbol & 0xFF;
      if (symbol >= 0) {
        index += static_cast<size_t>(symbol >> 8);
        negative = bits.read_flag();
      } else if (symbol == kEscape) {
        index += bits.read(6);
        const i32 level = block_reading::read_escaped_level<Mpeg2>(bits);
        magnitude = std::abs(level);
        negative = level < 0;
      } else if (symbol == kEndOfBlock || (!(Mpeg2 && Intra) && bits.remaining() == 0)) {
        window = bits.window();
        break;
      } else {
        return invalid("ac");
      }
      window = bits.window();
    }
    if (index >= scan.size()) return invalid("ac");
    const u8 position = scan[index++];
    sum += block[position] =
        block_reading::dequantise<Mpeg2, Intra>(magnitude, negative, scale * matrix[position]);
  }
  ahead.window = window;
  ahead.used = used;
  // An odd sum keeps the transforms of encoder and decoder from rounding apart.
  if (Mpeg2) block[63] = static_cast<i16>(block[63] ^ (~sum & 1));
  return {};
}

}  // namespace tova::mpeg
