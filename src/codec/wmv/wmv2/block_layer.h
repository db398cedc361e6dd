// Decodes the blocks of one WMV2 picture into it.
#pragma once

#include "codec/wmv/code_tables.h"
#include "codec/wmv/intra_prediction.h"
#include "codec/wmv/scans.h"
#include "codec/wmv/wmv2/headers.h"

namespace tova::wmv::wmv2 {

// As it is made, it stands for an inter block or one outside the picture.
struct BlockState {
  i32 dc = 1024;  // dequantised
  AcEdges edges;
  bool coded = false;
};

std::optional<i32> read_dc_differential(BitReader& bits, const PictureHeader& header, bool chroma);

class BlockDecoder {
 public:
  // `header` is read anew for each block, as macroblocks change its tables.
  BlockDecoder(BitReader& bits, const PictureHeader& header, int quant,
               BlockGrid<BlockState>& state, Picture& picture)
      : bits_(bits), header_(header), quant_(quant), state_(state), picture_(picture) {}

  WmvResult<> decode_intra_block(BlockPos at, bool coded, bool ac_pred);
  WmvResult<> add_residual(BlockPos at, AbtType type);

 private:
  // Into `levels`, from `scan[index]` on: 1 for an intra block, 0 for a residual.
  WmvResult<> read_levels(const AcCodingSet& set, Scan scan, int index, Block& levels);
  WmvResult<AcSymbol> read_symbol(const AcCodingSet& set, std::string_view kind);
  AcSymbol read_fixed_length();
  WmvResult<Block> read_residual(Scan scan);
  void dequantize(Block& block) const;

  BitReader& bits_;
  const PictureHeader& header_;
  int quant_;
  BlockGrid<BlockState>& state_;
  Picture& picture_;
  unsigned esc3_level_length_ = 0;  // sent with the picture's first escape of mode 3
  unsigned esc3_run_length_ = 0;
};

}  // namespace tova::wmv::wmv2
