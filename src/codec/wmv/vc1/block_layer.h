// Decodes the six blocks of VC-1 macroblocks into the picture.
#pragma once

#include "codec/wmv/vc1/coefficient_reader.h"
#include "codec/wmv/vc1/picture_state.h"

namespace tova::wmv::vc1 {

inline constexpr u32 kAllBlocks = 63;

// What the macroblock layer has read. The first two are patterns of blocks.
struct MacroblockCoding {
  u32 intra = 0;
  u32 coded = 0;  // those with AC coefficients, or a residual
  int mquant = 1;
  bool acpred = false;
  bool overlap = false;  // intra blocks wait in the state's `samples`, to be smoothed
  Transform transform = Transform::T8x8;
  bool transform_for_all = true;  // or only for the first residual, the others sending their own
};

class BlockDecoder {
 public:
  explicit BlockDecoder(const PictureContext& context);

  int read_mquant(MacroblockPos mb);
  u32 read_cbpcy();

  // Takes the picture's transform, or reads TTMB where there is none.
  void read_transform(MacroblockCoding& coding);

  // What follows the vector data of a macroblock that is all intra, or all inter with a residual.
  void read_intra_coding(MacroblockPos mb, bool has_cbpcy, Element acpred,
                         MacroblockCoding& coding);
  void read_inter_coding(MacroblockPos mb, MacroblockCoding& coding);

  // The inter blocks must have their prediction in the picture.
  void decode_blocks(MacroblockPos mb, const MacroblockCoding& coding);

 private:
  struct Parts {
    Transform transform;  // one of the four shapes
    unsigned coded;       // a bit for each part, the first highest
  };

  void decode_intra_block(BlockPos at, bool coded, const MacroblockCoding& coding);
  std::optional<DcPrediction> predict_dc_from_intra(BlockPos at, int mquant) const;
  DcPrediction predict_dc_with_default(BlockPos at) const;
  AcEdge predicted_edge(BlockPos at, bool from_above, int mquant) const;
  void decode_inter_block(BlockPos at, bool first, const MacroblockCoding& coding);
  Parts read_parts(bool first, const MacroblockCoding& coding);
  void transform(Block& block, Region region) const;

  const PictureContext& context_;
  const CodeTables& tables_;
  CoefficientReader coefficients_;
  int quant_class_;
  bool transposed_;  // see `vc1_inverse_transform`
  bool default_dc_;  // the I and BI pictures of Simple and Main predict from beyond the edges
};

}  // namespace tova::wmv::vc1
