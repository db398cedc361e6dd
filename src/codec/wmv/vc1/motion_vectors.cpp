/*
 * Turns the coded differentials of P and B macroblocks into motion vectors. A P vector is
 * predicted from those that earlier blocks left in the picture state, so the caller has to store
 * each one before asking for the next. B vectors are predicted from `b_mvs` or scaled from the
 * colocated vector. Predictions are pulled back towards the picture, and sums with a differential
 * wrap into the range set by the header.
 */
#include "codec/wmv/vc1/motion_vectors.h"

#include "codec/wmv/code_tables.h"

namespace tova::wmv::vc1 {
namespace {

constexpr int kEscapeIndex = 35;
constexpr int kIntraIndex = 36;
constexpr int kHybridThreshold = 32;

// Keeps a block that starts at `position` from being predicted wholly outside the picture.
i32 pull_back(i32 component, int position, int lower_bound, int extent) {
  // For a macroblock at column 0 with a bound of -60, a component of -100 becomes -60, which
  // leaves one of its 16 samples inside. At the far edge `extent - 4` keeps one sample too.
  return std::clamp(position + component, lower_bound, extent - 4) - position;
}

int distance(MotionVector a, MotionVector b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

}  // namespace

MvDecoder::MvDecoder(const PictureContext& context)
    : context_(context),
      code_(code_tables().mvdata_tables[context.header.mvtab]),
      quarter_pel_(context.header.quarter_pel()) {
  const unsigned range = context.header.mvrange;
  // MVRANGE 0 to 3 gives 8, 9, 11 or 12 bits across and 7 to 10 down. Up to 7 macroblocks of width
  // or 3 of height, the smallest range holds.
  range_bits_x_ = 8 + (16 * context.state.size.mb_width < 120 ? 0 : range + range / 2);
  range_bits_y_ = 7 + (16 * context.state.size.mb_height < 60 ? 0 : range);
}

MvData MvDecoder::read_mvdata() {
  // A code value of 9 gives symbol 10, so x takes group 4 and y group 1. A value of 36 gives
  // symbol 37: a zero differential with more data behind it.
  const int symbol = context_.in.read_padded_code(code_) + 1;
  const int index = symbol % (kIntraIndex + 1);
  MvData data{.intra = index == kIntraIndex, .more_present = symbol > kIntraIndex};
  if (index == kEscapeIndex) {
    data.differential = {read_escape(range_bits_x_ + quarter_pel_, 'x'),
                         read_escape(range_bits_y_ + quarter_pel_, 'y')};
  } else if (!data.intra) {
    data.differential = {read_mvdata_component(index, index % 6, 'x'),
                         read_mvdata_component(index, index / 6, 'y')};
  }
  // Half-sample modes code in half samples, so they are doubled to the common unit. That is also
  // why they read one escape bit less.
  if (!quarter_pel_) data.differential = {2 * data.differential.x, 2 * data.differential.y};
  return data;
}

// Unsigned: the wrap into the range gives it its sign.
i32 MvDecoder::read_escape(unsigned count, char axis) {
  BitReader& bits = context_.in.bits();
  if (bits.remaining() < count) {
    context_.in.fail(invalid_data("truncated WMV3 MVDATA {} escape at bit {}: need {}, left={}",
                                  axis, bits.size() - bits.remaining(), count, bits.remaining()));
  }
  return static_cast<i32>(bits.read(count));
}

i32 MvDecoder::read_mvdata_component(int index, int group, char axis) {
  constexpr unsigned kSizes[] = {0, 2, 3, 4, 5, 8};
  constexpr i32 kOffsets[] = {0, 1, 3, 7, 15, 31};
  const unsigned count = kSizes[group] - (group == 5 && !quarter_pel_);
  BitReader& bits = context_.in.bits();
  if (bits.remaining() < count) {
    context_.in.fail(invalid_data(
        "truncated WMV3 MVDATA {} component at bit {}: index={} group={} need={}, left={}", axis,
        bits.size() - bits.remaining(), index, group, count, bits.remaining()));
  }
  const auto value = static_cast<i32>(bits.read(count));
  // The low bit is the sign, and the rest counts up from the group's offset. Group 2 reads 3 bits:
  // 5 gives 3 + 2 and is odd, hence -5.
  const i32 magnitude = kOffsets[group] + (value >> 1);
  return value & 1 ? -magnitude : magnitude;
}

MotionVector MvDecoder::macroblock_mv(MacroblockPos mb, MotionVector differential) {
  const BlockPos at = mb.block(0);
  const int offset = mb.col + 1 < context_.state.size.mb_width ? 2 : -1;
  return add_wrapping(predict_p_mv(at, {kLuma, at.x + offset, at.y - 1}, -60), differential);
}

MotionVector MvDecoder::block_mv(MacroblockPos mb, int block, MotionVector differential) {
  const int mb_width = context_.state.size.mb_width;
  const BlockPos at = mb.block(block);
  // Blocks 2 and 3 take this candidate from blocks 1 and 0 of the same macroblock, so the blocks
  // must be done in order.
  const int offsets[] = {mb.col == 0 ? 1 : -1, mb.col + 1 < mb_width ? 1 : -1, 1, -1};
  BlockPos b = {kLuma, at.x + offsets[block], at.y - 1};
  if (block == 0 && mb.col == 0 && !context_.sequence.res_rtm_flag) {
    b = {kLuma, 2 * mb_width - 1, at.y - 2};  // early encoders stepped off the start of the row
  }
  return add_wrapping(predict_p_mv(at, b, -28), differential);
}

// The candidates are the block above, the block to the left and `b`.
MotionVector MvDecoder::predict_p_mv(BlockPos at, BlockPos b, int lower_bound) {
  const PictureState& state = context_.state;
  const MotionVector above = state.blocks[at.above()].mv;
  const MotionVector left = state.blocks[at.left()].mv;
  MotionVector mv = left;
  // The top row has only its left neighbour. In a picture one macroblock wide, `macroblock_mv`
  // passes a `b.x` of -1, and the vector above stands alone.
  if (at.y > 0) mv = at.x > 0 || b.x >= 0 ? median(above, state.blocks[b].mv, left) : above;
  mv = {pull_back(mv.x, 32 * at.x, lower_bound, 64 * state.size.mb_width),
        pull_back(mv.y, 32 * at.y, lower_bound, 64 * state.size.mb_height)};
  // The test uses the prediction after the pull back. The flag is in the stream only when it
  // passes, so any change here shifts every later bit.
  if (at.x > 0 && at.y > 0 &&
      std::max(distance(mv, above), distance(mv, left)) > kHybridThreshold) {
    return context_.in.read_flag(wmv3("HYBRIDPRED")) ? above : left;
  }
  return mv;
}

BMvs MvDecoder::compute_b_mvs(MacroblockPos mb, BType type, BMvs differentials,
                              MotionVector colocated) const {
  const int scale = context_.header.bfraction;
  // At a `bfraction` of 128, a colocated 8 gives 4 forward and -4 backward in quarter-sample
  // modes.
  BMvs mvs = {direct_mv(mb, colocated, scale), direct_mv(mb, colocated, scale - 256)};
  if (type == BType::Forward || type == BType::Interpolated) {
    mvs.forward = add_wrapping(predict_b_mv(mb, &BMvs::forward), differentials.forward);
  }
  if (type == BType::Backward || type == BType::Interpolated) {
    mvs.backward = add_wrapping(predict_b_mv(mb, &BMvs::backward), differentials.backward);
  }
  return mvs;
}

MotionVector MvDecoder::predict_b_mv(MacroblockPos mb, MotionVector BMvs::*direction) const {
  const GridSize size = context_.state.size;
  const auto stored = [&](int dx, int dy) {
    return context_.state.b_mvs[size.index({mb.col + dx, mb.row + dy})].*direction;
  };
  MotionVector mv = mb.col > 0 ? stored(-1, 0) : MotionVector{};
  if (mb.row > 0) {
    const int side = mb.col + 1 < size.mb_width ? 1 : -1;
    // At column 0 the left vector enters the median as zero.
    mv = size.mb_width == 1 ? stored(0, -1) : median(stored(0, -1), stored(side, -1), mv);
  }
  // The Main profile pulls back as if macroblocks were half their size.
  const int unit = context_.sequence.advanced() ? 64 : 32;
  return {pull_back(mv.x, unit * mb.col, 4 - unit, unit * size.mb_width),
          pull_back(mv.y, unit * mb.row, 4 - unit, unit * size.mb_height)};
}

MotionVector MvDecoder::direct_mv(MacroblockPos mb, MotionVector colocated, int scale) const {
  const auto scaled = [&](i32 component) {
    // Half-sample modes need even results: 6 at a scale of 128 becomes 3, then 2.
    return quarter_pel_ ? (component * scale + 128) >> 8 : (component * scale + 255) >> 8 & ~1;
  };
  const GridSize size = context_.state.size;
  return {pull_back(scaled(colocated.x), 64 * mb.col, -60, 64 * size.mb_width),
          pull_back(scaled(colocated.y), 64 * mb.row, -60, 64 * size.mb_height)};
}

MotionVector MvDecoder::add_wrapping(MotionVector predictor, MotionVector differential) const {
  const auto wrap = [](i32 component, unsigned bits) {
    const i32 range = 1 << bits;
    // With 8 bits, a sum of 260 becomes -252, and an escape of 511 on a zero predictor becomes -1.
    return ((component + range) & (2 * range - 1)) - range;
  };
  return {wrap(predictor.x + differential.x, range_bits_x_),
          wrap(predictor.y + differential.y, range_bits_y_)};
}

}  // namespace tova::wmv::vc1
