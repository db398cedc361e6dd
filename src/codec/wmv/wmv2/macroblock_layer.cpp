/*
 * Walks the macroblocks in raster order and either copies, predicts or decodes each one into the
 * new picture. An inter macroblock is predicted from the previous picture first, and the residual
 * of its coded blocks is then added on top. One bit reader and one picture header are shared with
 * the block decoder, so the order of the calls is the order of the fields in the stream. Vectors
 * and block state are left behind for the neighbours to the right and below.
 */
#include "codec/wmv/wmv2/macroblock_layer.h"

#include "codec/wmv/wmv2/compensation.h"
#include "codec/wmv/wmv2/fields.h"

namespace tova::wmv::wmv2 {
namespace {

class Macroblocks {
 public:
  explicit Macroblocks(PictureContext& context)
      : context_(context),
        bits_(context.start.rest),
        header_(context.header),
        size_(context.options.size),
        blocks_(bits_, header_, context.start.quant, context.state.blocks, context.picture) {}

  WmvResult<> decode(MacroblockPos mb) {
    const bool intra = context_.start.intra;
    // The store still holds the last picture's vectors. Clearing the entry first means a skipped
    // or intra macroblock counts as a zero vector for its neighbours.
    context_.state.mv_store[size_.index(mb)] = {};
    if (bits_.remaining() == 0 || (!intra && context_.state.skip_map[size_.index(mb)])) {
      wmv2_halfpel_compensate(context_.picture, context_.previous, mb, {}, 0);
      return {};
    }
    if (intra) {
      const u32 pattern = read_code(bits_, code_tables().i_cbpcy_tree).value_or(0);
      return decode_intra(mb, predict_coded_pattern(context_.state.blocks, mb, pattern));
    }
    if (!context_.codes) {
      return unsupported(
          "WMV2 P pictures need the macroblock-type and motion-vector code tables, which the "
          "native decoder does not have");
    }
    const auto type = read_code(bits_, context_.codes->mb_type_trees[header_.cbp_table_index]);
    if (!type) return invalid_data("WMV2: MB header VLC underrun");
    // A type of 69 is 64 + 5: an inter macroblock with pattern 5.
    const u32 pattern = *type % kInterMacroblock;
    return *type & kInterMacroblock ? decode_inter(mb, pattern) : decode_intra(mb, pattern);
  }

 private:
  WmvResult<> decode_intra(MacroblockPos mb, u32 pattern) {
    const bool ac_pred = bits_.read_flag();
    read_macroblock_rl(bits_, pattern, header_);
    for (int block = 0; block < kBlocks; ++block) {
      TOVA_TRY(blocks_.decode_intra_block(mb.block(block), pattern & pattern_bit(block), ac_pred));
    }
    return {};
  }

  WmvResult<> decode_inter(MacroblockPos mb, u32 pattern) {
    // This may read a bit, so it has to stay ahead of the other fields even though its result is
    // needed only later.
    const MotionVector predictor = predict_mv(mb);
    read_macroblock_rl(bits_, pattern, header_);
    const bool sends_abt = pattern != 0 && header_.per_mb_abt;
    const bool per_block_abt = sends_abt && bits_.read_flag();
    // With a choice per macroblock, a flag of 1 puts a type ahead of each coded block, and 0 sends
    // one type here for all of them. Without it, or with no coded block, the header's type stands
    // and nothing is read.
    const AbtType abt_type = sends_abt && !per_block_abt ? read_abt_type() : header_.abt_type;

    const MotionVector mv = context_.state.mv_store[size_.index(mb)] = read_mv(predictor);
    if (header_.mspel) {
      // The flag is present only if a component is odd: (3, 2) has one, (4, 2) has none.
      const bool hshift = ((mv.x | mv.y) & 1) != 0 && bits_.read_flag();
      wmv2_motion_compensate(context_.picture, context_.previous, mb, mv, hshift, context_.rnd);
    } else {
      wmv2_halfpel_compensate(context_.picture, context_.previous, mb, mv, context_.rnd);
    }
    for (int block = 0; block < kBlocks; ++block) {
      if ((pattern & pattern_bit(block)) == 0) continue;
      TOVA_TRY(blocks_.add_residual(mb.block(block), per_block_abt ? read_abt_type() : abt_type));
    }
    return {};
  }

  AbtType read_abt_type() { return static_cast<AbtType>(read_012(bits_)); }

  MotionVector predict_mv(MacroblockPos mb) {
    const auto stored = [&](int dx, int dy) {
      const MacroblockPos at = {mb.col + dx, mb.row + dy};
      // A neighbour outside the picture counts as a zero vector.
      const bool inside = at.col >= 0 && at.col < size_.mb_width && at.row >= 0;
      return inside ? context_.state.mv_store[size_.index(at)] : MotionVector{};
    };
    const StreamOptions& options = context_.options;
    const MotionVector left = stored(-1, 0);
    // The first row of a slice must not look above it. With a slice height of 8 these are rows 0,
    // 8, 16 and so on.
    if (options.slice_height != 0 && mb.row % options.slice_height == 0) return left;
    const MotionVector above = stored(0, -1);
    // When left and above differ by 4 luma samples or more in either direction, one bit picks
    // between them in place of the median.
    if (options.top_left_mv_enabled && !header_.mspel && mb.col > 0 &&
        std::max(std::abs(left.x - above.x), std::abs(left.y - above.y)) >= 8) {
      return bits_.read_flag() ? above : left;
    }
    return median(left, above, stored(1, -1));
  }

  MotionVector read_mv(MotionVector predictor) {
    // Bits that form no code are treated like the escape, so two raw fields are read next.
    const i32 symbol =
        read_code(bits_, context_.codes->mv_trees[header_.mv_table_index]).value_or(kMvEscape);
    // The braces guarantee that x is read before y.
    const MotionVector sent = symbol == kMvEscape
                                  ? MotionVector{read_field(bits_, 6), read_field(bits_, 6)}
                                  : MotionVector{symbol >> 8, symbol & 0xFF};
    // Sent values are offset by 32. The remainder keeps its sign, so components stay within -63 to
    // 63: 40 + 60 - 32 = 68 wraps to 4, and -40 + 0 - 32 = -72 to -8.
    return {(predictor.x + sent.x - 32) % 64, (predictor.y + sent.y - 32) % 64};
  }

  PictureContext& context_;
  BitReader& bits_;
  PictureHeader& header_;
  GridSize size_;
  BlockDecoder blocks_;
};

}  // namespace

WmvResult<> decode_macroblocks(PictureContext& context) {
  // Block state must not leak in from the last picture. The vectors need no clearing here, as
  // raster order rewrites each entry before a neighbour reads it.
  context.state.blocks.clear();
  Macroblocks macroblocks(context);
  for (int row = 0; row < context.options.size.mb_height; ++row) {
    for (int col = 0; col < context.options.size.mb_width; ++col) {
      TOVA_TRY(macroblocks.decode({col, row}));
    }
  }
  return {};
}

}  // namespace tova::wmv::wmv2
