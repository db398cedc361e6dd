#include "codec/wmv/wmv2/start_search.h"

#include "codec/wmv/wmv2/block_layer.h"
#include "codec/wmv/wmv2/fields.h"

namespace tova::wmv::wmv2 {
namespace {

constexpr size_t kLastOffset = 16;

// Reads DC differentials as if no coefficients stood between them.
bool has_intra_start(BitReader& bits, PictureHeader header, u32 pattern, int blocks) {
  // Steps over the AC prediction flag, which `decode_intra` reads at this place.
  bits.skip(1);
  read_macroblock_rl(bits, pattern, header);
  for (int block = 0; block < blocks; ++block) {
    if (!read_dc_differential(bits, header, block >= kLumaBlocks)) return false;
  }
  return true;
}

bool is_plausible_i(BitReader& bits, const StreamOptions& options) {
  const PictureHeader header = read_i_header(bits, options);
  // Such a picture is not decoded any further, so there is nothing more to test.
  if (header.j_type) return true;
  const auto pattern = read_code(bits, code_tables().i_cbpcy_tree);
  return pattern && has_intra_start(bits, header, *pattern, kBlocks);
}

// Reads the skip map as if the picture were one macroblock.
bool is_plausible_p(BitReader& bits, const StreamOptions& options, int quant,
                    const InterCodes* codes) {
  const u32 skip_type = bits.read(2);
  // For a single macroblock, type 1 has one flag. Types 2 and 3 have a flag for the line and, if
  // that is 0, one for the macroblock. If it is skipped, no macroblock data follows to be tested.
  const bool skipped = skip_type != 0 && (bits.read_flag() || (skip_type > 1 && bits.read_flag()));
  if (skipped || !codes) return true;
  const PictureHeader header = read_p_header(bits, options, quant);
  const auto type = read_code(bits, codes->mb_type_trees[header.cbp_table_index]);
  if (!type) return false;
  if (*type & kInterMacroblock)
    return read_code(bits, codes->mv_trees[header.mv_table_index]).has_value();
  return has_intra_start(bits, header, *type, 1);
}

}  // namespace

bool score_wmv2_header(Wmv2HeaderCandidate candidate, const StreamOptions& options,
                       const InterCodes* codes) {
  if (candidate.intra) return is_plausible_i(candidate.rest, options);
  return candidate.all_skipped || is_plausible_p(candidate.rest, options, candidate.quant, codes);
}

std::optional<Wmv2HeaderCandidate> StartSearch::choose_wmv2_start(ByteSpan data, bool key,
                                                                  const StreamOptions& options,
                                                                  const InterCodes* codes) {
  const auto candidate_at = [&](size_t offset) {
    // An offset past the end becomes an empty span, which yields no candidate; `subspan` itself
    // must not be given more than the size.
    auto candidate =
        parse_wmv2_header_candidates(data.subspan(std::min(offset, data.size())), options.size);
    if (candidate && key && !candidate->intra) candidate.reset();
    return candidate;
  };
  if (remembered_offset_) {
    if (const auto candidate = candidate_at(*remembered_offset_)) return candidate;
  }

  // The first plausible one, or failing that the first of all.
  std::optional<size_t> chosen;
  for (size_t offset = 0; offset <= kLastOffset; ++offset) {
    const auto candidate = candidate_at(offset);
    if (!candidate) continue;
    const bool plausible = key || score_wmv2_header(*candidate, options, codes);
    // An implausible candidate is kept only if it is the first; a plausible one replaces it and
    // ends the search.
    if (plausible || !chosen) chosen = offset;
    if (plausible) break;
  }
  if (!chosen) return std::nullopt;
  // Set once, even from an implausible candidate. If a later object has no header at that offset,
  // its own search serves that object alone.
  if (!remembered_offset_) remembered_offset_ = chosen;
  return candidate_at(*chosen);
}

}  // namespace tova::wmv::wmv2
