/*
 * Decodes the six blocks of a macroblock: the syntax that governs them, their coefficients, and
 * the samples that result. The reading methods fill a MacroblockCoding, which decode_blocks then
 * follows block by block. Intra blocks predict their DC, and on request their first row or column,
 * from neighbours, and leave their own levels in the shared PictureState for later blocks. Inter
 * blocks pick a transform shape and add their residual to the prediction already in the picture.
 * Macroblocks must therefore be decoded in order, after motion compensation.
 */
#include "codec/wmv/vc1/block_layer.h"

#include "codec/wmv/simple_idct.h"
#include "codec/wmv/vc1/quantizer.h"
#include "codec/wmv/vc1/transform.h"

namespace tova::wmv::vc1 {
namespace {

using enum Transform;

// The row is the quantiser class, the column the code that was read. Each class orders the same
// eight types differently, so the row and the code table must be of the same class.
constexpr Transform kTtblkTransforms[3][8] = {
    {T8x4, T4x8, T8x8, T4x4, Top8x4, Bottom8x4, Right4x8, Left4x8},
    {T8x8, Right4x8, Left4x8, T4x4, T8x4, T4x8, Bottom8x4, Top8x4},
    {T8x8, T4x8, T4x4, Bottom8x4, Right4x8, Left4x8, T8x4, Top8x4},
};

struct WholeScan {
  constexpr WholeScan(const std::array<u8, 64>& scan) : layouts{scan, scan} {
    // Swaps row and column: 17, which is row 2 and column 1, becomes 10.
    for (u8& position : layouts[1]) position = static_cast<u8>(position % 8 * 8 + position / 8);
  }

  std::array<u8, 64> layouts[2];  // by whether it is transposed
};

constexpr WholeScan kInter = kInterScan8x8;
constexpr WholeScan kUnpredicted = kZigzagScan;
constexpr WholeScan kFromAbove = kScanPredAbove;
constexpr WholeScan kFromLeft = kScanPredLeft;

// Scan positions count from the corner of a part, while `quarters` is indexed by the number of the
// part.
struct Shape {
  Region region;
  Scan scan;
  u8 quarters[4];  // that each part covers
};

Shape shape_of(Transform transform, bool advanced, bool transposed) {
  switch (transform) {
    case T8x4:
      return {{8, 4},
              advanced ? kAdvancedScan8x4 : kAbtScan8x4,
              {kTopLeft | kTopRight, kBottomLeft | kBottomRight}};
    case T4x8:
      return {{4, 8},
              advanced ? kAdvancedScan4x8 : kAbtScan4x8,
              {kTopLeft | kBottomLeft, kTopRight | kBottomRight}};
    case T4x4: return {{4, 4}, kScan4x4, {kTopLeft, kTopRight, kBottomLeft, kBottomRight}};
    // read_parts never returns a single half as the shape, so only T8x8 gets here.
    default: return {{8, 8}, kInter.layouts[transposed], {kAllQuarters}};
  }
}

}  // namespace

// Picture quantisers up to 4 give class 0, those from 5 to 12 class 1, and larger ones class 2.
BlockDecoder::BlockDecoder(const PictureContext& context)
    : context_(context),
      tables_(code_tables()),
      coefficients_(context.in, context.header),
      quant_class_((context.header.pquant > 4) + (context.header.pquant > 12)),
      transposed_(context.sequence.integer_transform()),
      default_dc_(context.header.is_intra() && !context.sequence.advanced()) {}

int BlockDecoder::read_mquant(MacroblockPos mb) {
  return vc1::read_mquant(context_.in, context_.header, mb, context_.state.size);
}

u32 BlockDecoder::read_cbpcy() {
  return context_.in.read_padded_code(tables_.p_cbpcy_tables[context_.header.cbptab]);
}

void BlockDecoder::read_transform(MacroblockCoding& coding) {
  coding.transform = context_.header.ttfrm;
  if (context_.header.ttmbf) return;
  // One code carries two facts: 3 is type 3 for the first coded inter block, and 11 is the same
  // type for all of them.
  const i32 ttmb = context_.in.read_padded_code(tables_.ttmb_tables[quant_class_]);
  coding.transform = static_cast<Transform>(ttmb % 8);
  coding.transform_for_all = ttmb >= 8;
}

void BlockDecoder::read_intra_coding(MacroblockPos mb, bool has_cbpcy, Element acpred,
                                     MacroblockCoding& coding) {
  coding.intra = kAllBlocks;
  // The quantiser has two possible places: before the AC prediction flag when there is no pattern,
  // and after the pattern when there is one. Reading it elsewhere would put the reader out of
  // step.
  if (!has_cbpcy) coding.mquant = read_mquant(mb);
  coding.acpred = context_.in.read_flag(acpred);
  if (!has_cbpcy) return;
  coding.coded = read_cbpcy();
  coding.mquant = read_mquant(mb);
}

void BlockDecoder::read_inter_coding(MacroblockPos mb, MacroblockCoding& coding) {
  coding.coded = read_cbpcy();
  coding.mquant = read_mquant(mb);
  read_transform(coding);
}

void BlockDecoder::decode_blocks(MacroblockPos mb, const MacroblockCoding& coding) {
  bool first = true;
  for (int block = 0; block < kBlocks; ++block) {
    const bool coded = coding.coded & pattern_bit(block);
    if (coding.intra & pattern_bit(block)) {
      decode_intra_block(mb.block(block), coded, coding);
    } else if (coded) {
      // `first` is used up by the first coded inter block, which need not be block 0. That block
      // takes the macroblock's transform type without reading one of its own.
      decode_inter_block(mb.block(block), std::exchange(first, false), coding);
    }
  }
}

void BlockDecoder::decode_intra_block(BlockPos at, bool coded, const MacroblockCoding& coding) {
  PictureState& state = context_.state;
  // The DC is sent even for a block that is not coded; `coded` governs only the AC levels.
  const i32 differential =
      coefficients_.read_dc_differential(at.plane != kLuma, std::abs(coding.mquant));
  const auto prediction =
      default_dc_ ? predict_dc_with_default(at) : predict_dc_from_intra(at, coding.mquant);
  // With no neighbour to predict from, the DC starts from 0 and the direction counts as left, so a
  // set `acpred` then selects kFromLeft.
  const auto [predicted_dc, from_above] = prediction.value_or(DcPrediction{});

  BlockState& record = state.blocks[at];
  record.dc = wrapping_add(predicted_dc, differential);
  record.mquant = static_cast<i8>(coding.mquant);
  record.intra = true;
  record.overlap = coding.overlap;
  record.subpattern = kAllQuarters;

  Block block{};
  if (coded) {
    const WholeScan& predicted = from_above ? kFromAbove : kFromLeft;
    const WholeScan& intra = coding.acpred ? predicted : kUnpredicted;
    const WholeScan& scan = context_.header.is_intra() ? intra : kInter;
    // Starts at 1, as the DC has its own code. The levels stay quantised for now, because the
    // predicted edge is in quantised levels too.
    coefficients_.read_ac(at.plane == kLuma, scan.layouts[transposed_], 1,
                          [&](int position, i32 level) { block[position] = level; });
  }
  // A transposed block holds the first row of frequencies in its first column, so walking along
  // that row takes steps of 8.
  const int across = transposed_ ? 8 : 1;
  const int down = transposed_ ? 1 : 8;
  if (coding.acpred && prediction) {
    add_edge(block, from_above ? across : down, predicted_edge(at, from_above, coding.mquant));
  }
  // Saved after the prediction is added and before dequantising, since later blocks predict from
  // complete quantised levels. Blocks without AC prediction save theirs too, as a neighbour may
  // use it.
  state.edges[at] = {read_edge(block, across), read_edge(block, down)};

  std::ranges::transform(block, block.begin(), Dequantizer(coding.mquant, context_.header));
  // The DC has a step of its own, so this must come after the pass over the whole block, which
  // also writes position 0.
  block[0] = wrapping_mul(record.dc, dc_step_of(coding.mquant));
  transform(block, {});
  if (coding.overlap) {
    (*state.samples)[at] = block;
  } else {
    put_block(target_at(context_.picture, at), block, default_dc_ ? 0 : 128);
  }
}

// The default is what puts mid grey into the samples, except where smoothing wants them centred.
DcPrediction BlockDecoder::predict_dc_with_default(BlockPos at) const {
  const auto& blocks = context_.state.blocks;
  if (at.x > 0 && at.y > 0) {
    return predict_dc(blocks[at.left()].dc, blocks[at.above().left()].dc, blocks[at.above()].dc);
  }
  const int step = dc_step_of(context_.header.pquant);
  const bool smoothed = context_.sequence.overlap && context_.header.pquant > 8;
  // Rounded to the nearest level: a step of 8 gives 128, a step of 10 gives 102.
  const i32 outside = smoothed ? 0 : (1024 + step / 2) / step;
  return predict_dc(at.x > 0 ? blocks[at.left()].dc : outside, outside,
                    at.y > 0 ? blocks[at.above()].dc : outside);
}

std::optional<DcPrediction> BlockDecoder::predict_dc_from_intra(BlockPos at, int mquant) const {
  const auto& blocks = context_.state.blocks;
  const auto dc_of = [&](BlockPos neighbour) {
    const BlockState& block = blocks[neighbour];
    // The sign of the quantiser makes no difference to the DC, whereas predicted_edge compares
    // quantisers with their signs.
    if (block.dc == 0 || std::abs(block.mquant) == std::abs(mquant)) return block.dc;
    return rescale_level(block.dc, dc_step_of(block.mquant), dc_step_of(mquant));
  };
  const bool has_left = blocks[at.left()].intra;
  const bool has_above = blocks[at.above()].intra;
  if (has_left && has_above) {
    // With left 10, corner 12 and above 20, the corner is 2 from the left and 8 from above, so 20
    // is predicted.
    return predict_dc(dc_of(at.left()), dc_of(at.above().left()), dc_of(at.above()));
  }
  // Returning nothing, rather than a prediction of 0, also switches off AC prediction in
  // decode_intra_block.
  if (!has_left && !has_above) return std::nullopt;
  return DcPrediction{dc_of(has_above ? at.above() : at.left()), has_above};
}

AcEdge BlockDecoder::predicted_edge(BlockPos at, bool from_above, int mquant) const {
  const BlockPos neighbour = from_above ? at.above() : at.left();
  const AcEdges& edges = context_.state.edges[neighbour];
  // Rescaling works on a copy, because another block may still predict from the stored levels.
  AcEdge edge = from_above ? edges.row : edges.column;
  const auto other = context_.state.blocks[neighbour].mquant;
  if (other == 0 || other == mquant) return edge;
  for (i32& level : edge) {
    level = rescale_level(level, ac_step_of(other, context_.header) - 1,
                          ac_step_of(mquant, context_.header) - 1);
  }
  return edge;
}

void BlockDecoder::decode_inter_block(BlockPos at, bool first, const MacroblockCoding& coding) {
  const Parts parts = read_parts(first, coding);
  const Shape shape = shape_of(parts.transform, context_.sequence.advanced(), transposed_);
  const Dequantizer dequantize(coding.mquant, context_.header);
  BlockState& record = context_.state.blocks[at];
  record.transform = parts.transform;

  Block block{};
  const int count = shape.region.part_count();
  for (int i = 0; i < count; ++i) {
    // The highest bit belongs to the first part: 0b10 codes only the first half, and 0b1000 only
    // the top left quarter.
    if ((parts.coded >> (count - 1 - i) & 1) == 0) continue;
    const Region part = shape.region.part(i);
    // An inter block has no separate DC, so reading starts at 0. No edge is predicted either, so
    // each level can be dequantised as it arrives.
    coefficients_.read_ac(false, shape.scan, 0, [&](int position, i32 level) {
      block[part.offset + position] = dequantize(level);
    });
    transform(block, part);
    record.subpattern |= shape.quarters[i];
  }
  // The parts do not overlap, so each is transformed where it lies and the whole block is added
  // once.
  add_block(target_at(context_.picture, at), block);
}

BlockDecoder::Parts BlockDecoder::read_parts(bool first, const MacroblockCoding& coding) {
  SyntaxReader& in = context_.in;
  const Transform type =
      first || coding.transform_for_all
          ? coding.transform
          : kTtblkTransforms[quant_class_][in.read_padded_code(tables_.ttblk_tables[quant_class_])];
  if (type == T8x8) return {T8x8, 1};
  // The code counts from 1, so that a coded block has at least one coded quarter: 0 stands for
  // 0b0001, 14 for 0b1111.
  if (type == T4x4) return {T4x4, 1U + in.read_padded_code(tables_.subblkpat_tables[quant_class_])};

  // A type that was sent for this very block names the halves too, except in early streams.
  const Transform shape = type <= T8x4 ? T8x4 : T4x8;
  // The halves have a code of their own when the type comes from the picture header. After the
  // first block they also have one when the type holds for the whole macroblock, or when
  // res_rtm_flag is off.
  if (context_.header.ttmbf ||
      (!first && (coding.transform_for_all || !context_.sequence.res_rtm_flag))) {
    // 0 codes both halves, 1 only the second, 2 only the first.
    constexpr unsigned kHalves[] = {0b11, 0b01, 0b10};
    return {shape, kHalves[in.read_012("decode012")]};
  }
  return {shape, type == shape ? 0b11U : type == Top8x4 || type == Left4x8 ? 0b10U : 0b01U};
}

// The constructor sets `transposed_` from the same test. The layout of 8x8 coefficients and the
// transform that reads them have to change together.
void BlockDecoder::transform(Block& block, Region region) const {
  context_.sequence.integer_transform() ? vc1_inverse_transform(block, region)
                                        : simple_idct(block, region);
}

}  // namespace tova::wmv::vc1
