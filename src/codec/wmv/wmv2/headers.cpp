#include "codec/wmv/wmv2/headers.h"

#include "codec/wmv/wmv2/fields.h"

namespace tova::wmv::wmv2 {
namespace {

// The values are those of the two-bit field in the stream, and `skips_everything` relies on their
// order.
enum SkipType { kNoneSkipped, kByMacroblock, kByRow, kByColumn };

// Whether a skip map begins by marking every row or column. Nothing when the data ends first.
std::optional<bool> skips_everything(BitReader bits, GridSize size) {
  // Flags are compared in groups, so 40 rows are taken as 25 and 15; this keeps the shift that
  // builds the mask within 32 bits.
  constexpr int kGroup = 25;
  const u32 type = bits.read(2);
  // A map by macroblock is not examined, even if it would turn out to skip all of them.
  if (type < kByRow) return false;
  for (int left = type == kByRow ? size.mb_height : size.mb_width; left > 0; left -= kGroup) {
    const int count = std::min(left, kGroup);
    const u32 flags = bits.read(count);
    if (bits.overrun()) return std::nullopt;
    if (flags != (1U << count) - 1) return false;
  }
  return true;
}

WmvResult<> read_skipped_lines(BitReader& bits, GridSize size, bool rows, Bytes& skip_map) {
  for (int line = 0; line < (rows ? size.mb_height : size.mb_width); ++line) {
    if (bits.remaining() == 0)
      return invalid_data("WMV2: skip {} flag missing", rows ? "row" : "col");
    const bool whole = bits.read_flag();
    for (int i = 0; i < (rows ? size.mb_width : size.mb_height); ++i) {
      const MacroblockPos mb = rows ? MacroblockPos{i, line} : MacroblockPos{line, i};
      // A whole line costs just its own flag. Otherwise one flag follows for each macroblock in
      // the line, and the short circuit is what keeps those bits unread for a whole line.
      skip_map[size.index(mb)] = whole || bits.read_flag();
    }
  }
  return {};
}

}  // namespace

StreamOptions parse_wmv2_extradata(ByteSpan extradata, GridSize size) {
  // Until a slice count is read, the whole picture is one slice.
  StreamOptions options{.size = size, .slice_height = size.mb_height};
  if (extradata.size() < 4) return options;
  BitReader bits(extradata);
  bits.skip(5 + 11);  // frame rate and bit rate
  options.mspel_enabled = bits.read_flag();
  bits.skip(1);  // asks for a loop filter, which we do not have
  options.abt_enabled = bits.read_flag();
  options.j_type_enabled = bits.read_flag();
  options.top_left_mv_enabled = bits.read_flag();
  options.per_mb_rl_enabled = bits.read_flag();
  // The division rounds down: 30 rows in 4 slices give 7 rows each, and 5 rows in 7 slices give 0,
  // which turns slices off.
  if (const int slices = read_field(bits, 3); slices != 0) options.slice_height /= slices;
  return options;
}

std::optional<Wmv2HeaderCandidate> parse_wmv2_header_candidates(ByteSpan data, GridSize size) {
  BitReader bits(data);
  const bool intra = !bits.read_flag();
  if (intra) bits.skip(7);
  const auto quant = static_cast<int>(bits.read(5));
  // A quantizer of 0 is no picture, so a run of zero bytes is never taken for a start.
  if (bits.overrun() || quant == 0) return std::nullopt;
  // The reader is passed by value, so the candidate still stands at the skip map and
  // `read_skip_map` can read it from its beginning.
  const auto all_skipped = intra ? false : skips_everything(bits, size);
  if (!all_skipped) return std::nullopt;
  return Wmv2HeaderCandidate{bits, quant, intra, *all_skipped};
}

PictureHeader read_i_header(BitReader& bits, const StreamOptions& options) {
  PictureHeader header;
  header.j_type = options.j_type_enabled && bits.read_flag();
  header.per_mb_rl = options.per_mb_rl_enabled && bits.read_flag();
  if (!header.per_mb_rl) {
    header.rl_chroma_index = read_012(bits);
    header.rl_index = read_012(bits);
  }
  header.dc_table_index = bits.read_flag();
  return header;
}

WmvResult<> read_skip_map(BitReader& bits, GridSize size, Bytes& skip_map) {
  if (bits.remaining() < 2) return invalid_data("WMV2: missing skip_type");
  const u32 type = bits.read(2);
  // The map is reused from picture to picture, so it is sized and cleared before any flag is set.
  skip_map.assign(size.count(), 0);
  if (type == kByMacroblock) {
    if (bits.remaining() < skip_map.size()) return invalid_data("WMV2: skip map truncated");
    for (u8& flag : skip_map) flag = bits.read_flag();
  } else if (type != kNoneSkipped) {
    TOVA_TRY(read_skipped_lines(bits, size, type == kByRow, skip_map));
  }
  // A macroblock that is not skipped takes at least one bit, so 300 of them cannot fit in 200
  // bits. This rejects such a picture before any reconstruction.
  if (std::cmp_less(bits.remaining(), std::ranges::count(skip_map, 0))) {
    return invalid_data("WMV2: coded MB count exceeds remaining bits");
  }
  return {};
}

PictureHeader read_p_header(BitReader& bits, const StreamOptions& options, int quant) {
  // The row follows the quantizer: up to 10, 11 to 20, above 20. A quantizer of 15 with the code
  // 10 reads row 1, column 1, which is table 0.
  constexpr int kCbpTableMap[3][3] = {{0, 2, 1}, {1, 0, 2}, {2, 1, 0}};
  PictureHeader header;
  header.cbp_table_index = kCbpTableMap[(quant > 10) + (quant > 20)][read_012(bits)];
  header.mspel = options.mspel_enabled && bits.read_flag();
  if (options.abt_enabled) {
    // The flag is inverted: 1 means one transform type for the whole picture, which follows at
    // once.
    header.per_mb_abt = !bits.read_flag();
    if (!header.per_mb_abt) header.abt_type = static_cast<AbtType>(read_012(bits));
  }
  header.per_mb_rl = options.per_mb_rl_enabled && bits.read_flag();
  if (!header.per_mb_rl) header.rl_chroma_index = header.rl_index = read_012(bits);
  header.dc_table_index = bits.read_flag();
  header.mv_table_index = bits.read_flag();
  return header;
}

void read_macroblock_rl(BitReader& bits, u32 pattern, PictureHeader& header) {
  // The choice is written to the picture's header, so it holds until another macroblock with
  // coefficients makes its own.
  if (header.per_mb_rl && pattern != 0) header.rl_chroma_index = header.rl_index = read_012(bits);
}

}  // namespace tova::wmv::wmv2
