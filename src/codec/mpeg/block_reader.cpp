#include "codec/mpeg/block_reader.h"

#include "base/arithmetic.h"

namespace tova::mpeg {
namespace {

i16 clamp_coefficient(i64 value) { return static_cast<i16>(std::clamp<i64>(value, -2048, 2047)); }

i32 read_dc_differential(BitReader& bits, unsigned size) {
  const auto value = static_cast<i32>(bits.read(size));
  return size == 0 || value >> (size - 1) ? value : value - ((1 << size) - 1);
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
  const i32 sign = -i32{negative};  // signs are random, so a branch would often guess wrong
  return clamp_coefficient((value ^ sign) - sign);
}

}  // namespace

BlockReader::BlockReader(const Headers& headers)
    : headers_(headers), scan_(headers.picture.alternate_scan ? kAlternateScan : kZigzagScan) {
  const size_t intra_codes = headers.sequence.mpeg2 && headers.picture.intra_vlc_format;
  kinds_ = {Kind{codes_.coefficients.data(), codes_.short_coefficients.data(),
                 &headers.sequence.non_intra_matrix},
            Kind{&codes_.coefficients[intra_codes], &codes_.short_coefficients[intra_codes],
                 &headers.sequence.intra_matrix}};
  reset_dc_predictors();
}

i32 BlockReader::read_quantiser_scale(BitReader& bits) {
  const u32 index = bits.read(5);
  return scale_ =
             headers_.picture.q_scale_type ? kNonLinearScale[index] : static_cast<i32>(2 * index);
}

Mpeg2Result<> BlockReader::read_intra(BitReader& bits, size_t plane, Coefficients& block) {
  // Both size codes are complete, so any bits give a size.
  const auto size = static_cast<unsigned>(codes_.dc_size[plane != 0].read_or(bits, 0));
  dc_[plane] = wrapping_add(dc_[plane], read_dc_differential(bits, size));
  block[0] = clamp_coefficient(i64{dc_[plane]} * (8 >> headers_.picture.intra_dc_precision));
  Lookahead ahead(bits);
  TOVA_TRY(headers_.sequence.mpeg2 ? read_coefficients<true, true>(bits, ahead, plane, block)
                                   : read_coefficients<false, true>(bits, ahead, 0, block));
  bits.skip(ahead.used);
  return {};
}

template <bool Mpeg2, bool Intra>
Mpeg2Result<> BlockReader::read_coefficients(BitReader& bits, Lookahead& ahead, size_t plane,
                                             Coefficients& block) const {
  const Kind& kind = kinds_[Intra];
  const BlockTable& matrix = (*kind.matrices)[plane != 0];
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
    block[index++] = dequantise<Mpeg2, false>(1, (window >> 62 & 1) != 0, scale_ * matrix[0]);
    window <<= 2;
    used += 2;
  }
  i32 sum = block[0];
  while (true) {
    move_on();
    const ShortCode& code = (*kind.shorts)[window >> (64 - kShortCodeBits)];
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
      const i32 symbol = kind.codes->read_or(bits, kNoCode);
      magnitude = symbol & 0xFF;
      if (symbol >= 0) {
        index += static_cast<size_t>(symbol >> 8);
        negative = bits.read_flag();
      } else if (symbol == kEscape) {
        index += bits.read(6);
        const i32 level = read_escaped_level<Mpeg2>(bits);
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
    if (index >= scan_.size()) return invalid("ac");
    const u8 position = scan_[index++];
    sum += block[position] =
        dequantise<Mpeg2, Intra>(magnitude, negative, scale_ * matrix[position]);
  }
  ahead.window = window;
  ahead.used = used;
  // An odd sum keeps the transforms of encoder and decoder from rounding apart.
  if (Mpeg2) block[63] = static_cast<i16>(block[63] ^ (~sum & 1));
  return {};
}

template Mpeg2Result<> BlockReader::read_coefficients<true, false>(BitReader&, Lookahead&, size_t,
                                                                   Coefficients&) const;
template Mpeg2Result<> BlockReader::read_coefficients<false, false>(BitReader&, Lookahead&, size_t,
                                                                    Coefficients&) const;

}  // namespace tova::mpeg
