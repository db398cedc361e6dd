// The codes of WMV2's P macroblocks. No published standard lists them and Tova does not have them:
// the decoder takes them from here, and without them refuses the pictures that need them.
#pragma once

#include "codec/wmv/code_tables.h"
#include "codec/wmv/video_decoder.h"

namespace tova::wmv::wmv2 {

inline constexpr i32 kInterMacroblock = 64;  // in a macroblock type, above its pattern
inline constexpr i32 kMvEscape = 0;

// In code order: the codes themselves follow from the lengths.
struct MvCode {
  u8 length;
  u16 symbol;  // the escape, or (x + 32) << 8 | (y + 32)
};

struct InterCodes {
  static Result<InterCodes> build(const std::array<CodeList, 3>& mb_types,
                                  const std::array<std::span<const MvCode>, 2>& mvs);

  std::vector<PrefixCode> mb_type_trees;
  std::vector<PrefixCode> mv_trees;
};

// `codes` may be null, and otherwise outlives the decoder.
OpenedVideoDecoder open_with_codes(u32 width, u32 height, ByteSpan extradata,
                                   const InterCodes* codes);

}  // namespace tova::wmv::wmv2
