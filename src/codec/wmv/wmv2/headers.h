// The options of a WMV2 stream and the headers of its pictures.
#pragma once

#include <optional>

#include "base/bit_reader.h"
#include "codec/wmv/block_grid.h"
#include "codec/wmv_error.h"

namespace tova::wmv::wmv2 {

struct StreamOptions {
  GridSize size;
  bool mspel_enabled = false;
  bool abt_enabled = false;
  bool j_type_enabled = false;
  bool top_left_mv_enabled = false;
  bool per_mb_rl_enabled = false;
  int slice_height = 0;  // in macroblocks; 0 for no slices at all
};

// Under four bytes leave every option off.
StreamOptions parse_wmv2_extradata(ByteSpan extradata, GridSize size);

// The first fields of a picture, which are enough to tell where one might start.
struct Wmv2HeaderCandidate {
  BitReader rest;
  int quant = 1;
  bool intra = false;
  bool all_skipped = false;
};

std::optional<Wmv2HeaderCandidate> parse_wmv2_header_candidates(ByteSpan data, GridSize size);

// The adaptive block transform.
enum class AbtType { Whole, Halves8x4, Halves4x8 };

struct PictureHeader {
  bool j_type = false;
  bool per_mb_rl = false;
  int rl_index = 0;
  int rl_chroma_index = 0;
  int dc_table_index = 0;

  int cbp_table_index = 0;
  int mv_table_index = 0;
  bool mspel = false;
  bool per_mb_abt = false;
  AbtType abt_type = AbtType::Whole;
};

PictureHeader read_i_header(BitReader& bits, const StreamOptions& options);

// A P picture has its skip map, a flag for each macroblock, ahead of the rest of its header.
WmvResult<> read_skip_map(BitReader& bits, GridSize size, Bytes& skip_map);
PictureHeader read_p_header(BitReader& bits, const StreamOptions& options, int quant);

// A macroblock with coefficients may choose the run/level tables anew.
void read_macroblock_rl(BitReader& bits, u32 pattern, PictureHeader& header);

}  // namespace tova::wmv::wmv2
