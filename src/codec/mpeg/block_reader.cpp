/*
 * Sets up the tables for reading blocks and reads the intra ones. The DC value is a difference
 * added to the predictor of its plane, and the other coefficients come from the shared template,
 * after which the stream catches up with the lookahead. Predictors and scale carry over from block
 * to block, so calls must follow the order of the stream.
 */
#include "codec/mpeg/block_reader.h"

#include "base/arithmetic.h"

namespace tova::mpeg {
namespace {

i32 read_dc_differential(BitReader& bits, unsigned size) {
  const auto value = static_cast<i32>(bits.read(size));
  // A clear top bit marks a negative difference: with size 3, the bits 101 give 5 and 010 give 2 -
  // 7 = -5. Size 0 is tested first because size - 1 would wrap round.
  return size == 0 || value >> (size - 1) ? value : value - ((1 << size) - 1);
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
  block[0] = block_reading::clamp_coefficient(i64{dc_[plane]} *
                                              (8 >> headers_.picture.intra_dc_precision));
  Lookahead ahead(bits);
  const Reading reading = reading_of(kinds_[1]);
  TOVA_TRY(headers_.sequence.mpeg2
               ? read_coefficients<true, true>(reading, bits, ahead, plane, block)
               : read_coefficients<false, true>(reading, bits, ahead, 0, block));
  bits.skip(ahead.used);
  return {};
}

}  // namespace tova::mpeg
