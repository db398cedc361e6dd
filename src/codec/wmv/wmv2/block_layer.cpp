/*
 * Reads the coefficient codes of a block, dequantises and transforms them, and writes the result
 * into the picture. Intra blocks are predicted from the DC and edge levels that their neighbours
 * left in the shared state, so blocks must be decoded in coding order. Residuals use no such state
 * and are added to what the picture already holds.
 */
#include "codec/wmv/wmv2/block_layer.h"

#include "codec/wmv/simple_idct.h"
#include "codec/wmv/wmv2/fields.h"
#include "codec/wmv/wmv2/idct.h"

namespace tova::wmv::wmv2 {
namespace {

// The run/level tables are VC-1's coding sets in another order.
const AcCodingSet& rl_table(int index, bool intra_luma) {
  // Sets come in pairs, luma of intra blocks first: index 0 takes set 2 for it, and set 3 for
  // chroma and residuals.
  constexpr int kIntraSets[] = {2, 0, 4};
  return code_tables().ac_coding_sets[kIntraSets[index] + !intra_luma];
}

// Never below 8. A quantiser of 11 gives 11 for luma and 12 for chroma.
int dc_scale_of(int quant, bool chroma) { return std::max(8, (quant + 12 + chroma) / 2); }

}  // namespace

std::optional<i32> read_dc_differential(BitReader& bits, const PictureHeader& header, bool chroma) {
  const auto symbol = read_code(bits, code_tables().dc_trees[2 * header.dc_table_index + chroma]);
  // A zero has no sign bit, so reading one would lose the place in the stream.
  if (!symbol || *symbol == 0) return symbol;
  const i32 magnitude = *symbol == kDcEscape ? read_field(bits, 8) : *symbol;
  return bits.read_flag() ? -magnitude : magnitude;
}

WmvResult<> BlockDecoder::decode_intra_block(BlockPos at, bool coded, bool ac_pred) {
  const bool chroma = at.plane != kLuma;
  const int scale = dc_scale_of(quant_, chroma);
  // Records hold dequantised values, so they are brought back to levels, rounded: the initial 1024
  // becomes 128 at a scale of 8.
  const auto dc_of = [&](BlockPos neighbour) { return (state_[neighbour].dc + scale / 2) / scale; };
  const auto [predicted_dc, from_above] =
      predict_dc(dc_of(at.left()), dc_of(at.above().left()), dc_of(at.above()));
  BlockState& record = state_[at];
  // A differential that cannot be read counts as 0, which leaves the prediction as it is.
  record.dc = (predicted_dc + read_dc_differential(bits_, header_, chroma).value_or(0)) * scale;

  Block block{};
  if (coded) {
    const Scan predicted_scan = from_above ? kScanPredAbove : kScanPredLeft;
    // The scan follows the direction of prediction. Reading starts at 1 because the DC has been
    // read apart.
    TOVA_TRY(read_levels(rl_table(chroma ? header_.rl_chroma_index : header_.rl_index, !chroma),
                         ac_pred ? predicted_scan : kZigzagScan, 1, block));
  }
  if (ac_pred && from_above) add_edge(block, 1, state_[at.above()].edges.row);
  if (ac_pred && !from_above) add_edge(block, 8, state_[at.left()].edges.column);
  // Kept after prediction, so that it carries on from block to block, and before dequantising.
  // Levels can be passed on unscaled because `quant_` stays the same for the life of the decoder.
  record.edges = {read_edge(block, 1), read_edge(block, 8)};

  dequantize(block);
  // Put in after dequantising, since the DC already has its own scale.
  block[0] = record.dc;
  inverse_dct(block);
  put_block(target_at(picture_, at), block, 0);
  return {};
}

WmvResult<> BlockDecoder::add_residual(BlockPos at, AbtType type) {
  Block residual{};
  if (type == AbtType::Whole) {
    residual = TOVA_TRY(read_residual(kInterScan8x8));
    inverse_dct(residual);
  } else {
    // Indexed by the symbol: 0 codes the second half only, 1 both, 2 the first only.
    constexpr bool kCodedHalves[3][2] = {{false, true}, {true, true}, {true, false}};
    const auto& coded = kCodedHalves[read_012(bits_)];
    const bool wide = type == AbtType::Halves8x4;
    const Region shape = wide ? Region{8, 4} : Region{4, 8};
    const Scan scan = wide ? kAbtScan8x4 : kAbtScan4x8;
    for (int i = 0; i < 2; ++i) {
      if (!coded[i]) continue;
      Block half = TOVA_TRY(read_residual(scan));
      simple_idct(half, shape);
      // Each half is decoded at the origin of a block of its own, then moved to its place.
      for (const u8 position : scan) residual[shape.part(i).offset + position] = half[position];
    }
  }
  add_block(target_at(picture_, at), residual);
  return {};
}

WmvResult<Block> BlockDecoder::read_residual(Scan scan) {
  Block block{};
  TOVA_TRY(read_levels(rl_table(header_.rl_index, false), scan, 0, block));
  dequantize(block);
  return block;
}

// Damage is not an error here: a run that overshoots lands on the last position, and what lies
// beyond the scan of a half lands on the first.
WmvResult<> BlockDecoder::read_levels(const AcCodingSet& set, Scan scan, int index, Block& levels) {
  const std::string_view kind = index == 0 ? "inter " : "";
  for (;; ++index) {
    const AcSymbol symbol = TOVA_TRY(read_symbol(set, kind));
    // A run of 10 at index 60 ends at 63. Reaching 63 closes the block even without `last`, which
    // bounds the loop at 64 rounds.
    index = std::min(index + symbol.run, 63);
    levels[index < std::ssize(scan) ? scan[index] : 0] = symbol.level;
    if (symbol.last || index == 63) return {};
  }
}

WmvResult<AcSymbol> BlockDecoder::read_symbol(const AcCodingSet& set, std::string_view kind) {
  auto code = read_code(bits_, set.code());
  if (!code) return invalid_data("WMV2: {}tcoeff VLC underrun", kind);
  AcSymbol symbol = AcCodingSet::unpack(*code);
  if (*code == AcCodingSet::kEscape) {
    // The bits 1, 01 and 00 choose modes 1, 2 and 3. Modes 1 and 2 adjust a second code from the
    // same table; mode 3 returns at once, as it reads its own sign.
    const int mode = bits_.read_flag() ? 1 : bits_.read_flag() ? 2 : 3;
    if (mode == 3) return read_fixed_length();
    code = read_code(bits_, set.code());
    if (!code) return invalid_data("WMV2: {}escape{} VLC underrun", kind, mode);
    // An escape within an escape ends the block.
    symbol = AcCodingSet::unpack(*code);
    const bool nested = *code == AcCodingSet::kEscape;
    if (nested) symbol.run = 1;
    symbol = mode == 1 ? set.beyond_levels(symbol) : set.beyond_runs(symbol);
    // A run of 64 takes whatever index read_levels has to 63, where it stops.
    if (nested) symbol.run = 64;
  }
  if (bits_.read_flag()) symbol.level = -symbol.level;
  return symbol;
}

AcSymbol BlockDecoder::read_fixed_length() {
  const bool last = bits_.read_flag();
  // Zero means the lengths are not yet known; both ways of reading leave at least 1. They then
  // hold for the decoder's life, so each picture needs a new decoder.
  if (esc3_level_length_ == 0) {
    if (quant_ >= 8) {
      // Each 0 bit adds one to 2, up to 8: 001 gives 4, and six zeros give 8 with no closing 1.
      esc3_level_length_ = 2;
      while (esc3_level_length_ < 8 && !bits_.read_flag()) ++esc3_level_length_;
    } else if (esc3_level_length_ = read_field(bits_, 3); esc3_level_length_ == 0) {
      // A three-bit length of 0 is extended by a bit to 8 or 9.
      esc3_level_length_ = 8 + bits_.read_flag();
    }
    esc3_run_length_ = 3 + read_field(bits_, 2);
  }
  const i32 run = read_field(bits_, esc3_run_length_);
  const bool negative = bits_.read_flag();
  const i32 level = read_field(bits_, esc3_level_length_);
  return {run, negative ? -level : level, last};
}

// Levels are 16 bits wide, and wrap.
void BlockDecoder::dequantize(Block& block) const {
  // The offset is the quantiser made odd by rounding down: 6 gives 5, so level 3 becomes 41 and
  // level -3 becomes -41. Level 0 stays 0.
  const int offset = (quant_ - 1) | 1;
  for (i32& value : block) {
    const auto level = static_cast<i16>(value);
    value = level * 2 * quant_ + offset * ((level > 0) - (level < 0));
  }
}

}  // namespace tova::wmv::wmv2
